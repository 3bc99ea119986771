#include "monitor/commands/durations.h"

#include "foundation/support/text.h"
#include "monitor/upcalls.h"
#include "os/network.h"

namespace korva {
namespace {

constexpr std::int32_t kMillisecondsPerMinute = 60'000;
constexpr std::int32_t kLongestAutoLogout = 32767;
constexpr int kShortestWindow = 60;
constexpr int kLongestWindow = 600;
constexpr int kDefaultDebugWindow = 300;

CommandStatus readWindow(const char* text, int* seconds)
{
    if (equalsIgnoringCase(text, "/c")) {
        *seconds = 0;
        return kSuccess;
    }
    const auto value = leadingInteger(text);
    if (!value)
        return fail(kCommandError, "ERROR: Invalid duration specified:'%s'", text);
    if (*value < kShortestWindow || *value > kLongestWindow)
        return fail(kCommandError, "ERROR: Invalid duration:%d. Valid duration are between %d - %d seconds", *value,
                    kShortestWindow, kLongestWindow);
    *seconds = *value;
    return kSuccess;
}

} // namespace

CommandStatus J685_Change_Autologout(Arguments arguments)
{
    if (arguments.size() > 2)
        return kCommandError;
    if (arguments.size() == 2) {
        const auto minutes = leadingInteger(arguments[1]);
        if (!minutes)
            return kNumericInputError;
        if (*minutes < 0 || *minutes > kLongestAutoLogout)
            return fail(kNumericInputError,
                        "Valid auto-logout values are: 0 - 32767 minutes (1440 on remote), 0 disables");
        setAutoLogoutTime(*minutes * kMillisecondsPerMinute);
    }

    if (const int minutes = autoLogoutTime() / kMillisecondsPerMinute; minutes != 0)
        printLine("Shell auto-logout timer set to %d min.", minutes);
    else
        J685_Print("Shell auto-logout timer is disabled");
    return kSuccess;
}

CommandStatus J685_EnableDebugShell(Arguments arguments, int* seconds)
{
    if (arguments.size() == 1) {
        *seconds = kDefaultDebugWindow;
        return kSuccess;
    }
    return arguments.size() == 2 ? readWindow(arguments[1], seconds) : kCommandError;
}

CommandStatus J685_EnableLocalAuthentication(Arguments arguments)
{
    return arguments.size() == 2 ? readWindow(arguments[1], &os::ipcom_localAuthenticationDuration) : kCommandError;
}

} // namespace korva
