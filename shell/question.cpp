#include "shell/question.h"

#include "foundation/support/text.h"
#include "monitor/upcalls.h"

namespace korva {
namespace {

constexpr std::size_t kLongestAnswer = 80;

} // namespace

std::string readAnswer()
{
    std::string answer;
    for (char key = 0; os::read(os::kStdIn, &key, 1) == 1;) {
        if (key == '\n')
            return answer;
        if (answer.size() < kLongestAnswer)
            answer += key;
    }
    return "";
}

int korva_ask(const char* question, char yes, const char* stopMessage)
{
    os::printf("%s[%c]", question, yes);

    // The end of the input is no answer, and so a "no".
    char first = '\0';
    bool more = os::read(os::kStdIn, &first, 1) == 1;
    for (char last = first; more && last != '\n';)
        more = os::read(os::kStdIn, &last, 1) == 1;

    if (first == '\n' || upperCase(first) == upperCase(yes))
        return 1;
    if (stopMessage)
        os::printf("%s", stopMessage);
    return 0;
}

} // namespace korva
