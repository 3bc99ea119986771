#include "installer/key_prompt.h"

#include "os/tty.h"

namespace korva {
namespace {

constexpr int kPollsPerSecond = 10;
constexpr int kTicksPerPoll = 100;

/// 0 when the terminal does not say.
int waitingCharacters(int fd, int request)
{
    int count = 0;
    return os::ioctl(fd, request, &count) == os::kOk ? count : 0;
}

bool isListed(std::uint8_t key, const std::uint8_t* keys)
{
    for (; *keys != kEndOfKeys; ++keys) {
        if (*keys == key)
            return true;
    }
    return false;
}

int watchOneSecond(const std::uint8_t* keys)
{
    int recognised = 0;
    for (int poll = 0; poll < kPollsPerSecond; ++poll) {
        for (int count = waitingCharacters(os::kStdIn, os::kFioNread); count > 0; --count) {
            std::uint8_t key = 0;
            if (os::read(os::kStdIn, &key, 1) == 1)
                recognised = isListed(key, keys) ? key : 0;
        }
        os::taskDelay(kTicksPerPoll);
    }
    return recognised;
}

} // namespace

int promptForKeys(const char* prompt, int seconds, const std::uint8_t* keys)
{
    for (int unsent = 0; (unsent = waitingCharacters(os::kStdOut, os::kFioNwrite)) > 0;)
        os::taskDelay(unsent);

    const int options = os::ioctl(os::kStdIn, os::kFioGetOptions);
    os::ioctl(os::kStdIn, os::kFioSetOptions, os::kOptRaw);
    os::printf("%s", prompt);

    int recognised = 0;
    for (; seconds > 0 && recognised == 0; --seconds) {
        os::printf("%2d\r", seconds);
        recognised = watchOneSecond(keys);
    }
    os::ioctl(os::kStdIn, os::kFioSetOptions, options);
    return recognised;
}

} // namespace korva
