// The console on the program's standard streams, and the keys that are the board's rather than the module's.
#include "platform/host/serial/host_line.h"
#include "platform/host/serial/wiring.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace host {
namespace {

using WallClock = std::chrono::steady_clock;

constexpr std::string_view kOfferToStop = "Press Ctrl-E";
constexpr std::string_view kCtrlE = "\x05";
constexpr char kPowerOffKey = '\x1D';
constexpr char kCancel = '\x18';

/// How long after binary data a transfer is taken to go on.
constexpr auto kTransferPause = std::chrono::seconds(1);
/// How much time may jump during one command. One that runs until Ctrl-C would otherwise race to the auto-logout.
constexpr int kMostSkippedTicks = 120 * kTicksPerSecond;

/// Opens a terminal or a pipe again, so that not blocking does not spread to those who share the stream with us.
int withoutBlocking(int fd, int access)
{
    struct stat status {};
    if (fstat(fd, &status) != 0 || S_ISREG(status.st_mode))
        return fd;
    const int own = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (own >= 0)
        return own;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

/// A pipe is left as it is: opened again after its writer has gone, it would never report its end.
int consoleInput()
{
    return isatty(STDIN_FILENO) != 0 ? withoutBlocking(STDIN_FILENO, O_RDONLY) : STDIN_FILENO;
}

/// A program on the far end of the host's terminal may set it up as it likes: one that sends files asks for flow
/// control, which the host would then apply to what it sends us, taking XON and XOFF out and looking at every byte
/// on their account. The line has to stay a plain wire: the board's own terminal does the rest.
void keepHostTerminalRaw()
{
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0)
        return;
    termios raw = settings;
    cfmakeraw(&raw);
    if (raw.c_iflag != settings.c_iflag || raw.c_oflag != settings.c_oflag || raw.c_cflag != settings.c_cflag ||
        raw.c_lflag != settings.c_lflag)
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

bool isBinary(char byte)
{
    return byte == '\0' || byte == kCancel || static_cast<unsigned char>(byte) > 0x7F;
}

class ConsoleLine : public HostLine {
public:
    ConsoleLine(SerialPort& port, ConsoleOptions options)
        : HostLine(port, consoleInput(), withoutBlocking(STDOUT_FILENO, O_WRONLY)), options_(std::move(options))
    {
        port_.setFarEnd(true, true);
        // Any other key would take the Ctrl-E back.
        holdInput(options_.pressCtrlE);
        listen(true);
    }

    std::size_t send(std::string_view bytes) override
    {
        const std::size_t sent = HostLine::send(bytes);
        if (options_.pressCtrlE)
            watchForOffer(bytes.substr(0, sent));
        return sent;
    }

    /// The installer only looks for its Ctrl-E, and never waits for a key: so its window does not hold up the clock.
    void inputWanted(bool waits) override
    {
        if (waits) {
            attended_ = true;
            holdInput(false);
            if (options_.fast)
                patience_.start(kMostSkippedTicks, [this] { keepPace(); });
        } else if (attended_) {
            expectPeer();
        }
    }

private:
    void arrived(std::string_view bytes) override
    {
        if (hostTerminal_)
            keepHostTerminalRaw();
        if (attended_ && options_.fast)
            patience_.start(kMostSkippedTicks, [this] { keepPace(); });
        if (isPowerOffKey(bytes) && options_.powerOff)
            options_.powerOff();
    }

    /// The key's code also occurs in the files that are sent to the console.
    bool isPowerOffKey(std::string_view bytes)
    {
        if (std::ranges::any_of(bytes, isBinary)) {
            transferUntil_ = WallClock::now() + kTransferPause;
            return false;
        }
        const bool inTransfer = (port_.options() & os::kOpt7Bit) == 0 && WallClock::now() < transferUntil_;
        return !inTransfer && bytes.back() == kPowerOffKey;
    }

    void watchForOffer(std::string_view bytes)
    {
        recentOutput_ += bytes;
        if (recentOutput_.find(kOfferToStop) != std::string::npos) {
            options_.pressCtrlE = false;
            keyPress_.start(0, [this] { port_.receive(kCtrlE); });
        }
        recentOutput_.erase(0, recentOutput_.size() - std::min(recentOutput_.size(), kOfferToStop.size()));
    }

    void keepPace()
    {
        expectPeer();
        patience_.start(kTicksPerSecond / 2, [this] { keepPace(); });
    }

    ConsoleOptions options_;
    bool hostTerminal_ = isatty(STDIN_FILENO) != 0;
    bool attended_ = false;
    std::string recentOutput_;
    WallClock::time_point transferUntil_;
    Alarm keyPress_;
    Alarm patience_;
};

} // namespace

std::unique_ptr<HostLine> makeConsoleLine(SerialPort& port, ConsoleOptions options)
{
    return std::make_unique<ConsoleLine>(port, std::move(options));
}

} // namespace host
