/// The two windows that close by themselves: for the C interpreter, and for local passwords beside RADIUS.
#include "shell/commands/timed_access.h"

#include "foundation/time/ticks.h"
#include "monitor/commands/durations.h"
#include "os/network.h"
#include "shell/arguments.h"
#include "shell/commands/handlers.h"
#include "shell/parser.h"
#include "shell/session.h"

namespace korva {
namespace {

constexpr const char* kCInterpreter = "C";

std::int32_t enableDebugShellDuration = 0;
os::WdId enableDebugShellWDogID = os::WdId::none;
os::WdId localAuthenticationWDogID = os::WdId::none;

void enableDebugShellExpirationRoutine(void*)
{
    enableDebugShellDuration = 0;
}

void localAuthenticationExpirationRoutine(void*)
{
    os::ipcom_localAuthenticationDuration = 0;
}

void restartTimer(os::WdId& timer, std::int32_t seconds, os::Routine close)
{
    if (timer == os::WdId::none)
        timer = os::wdCreate();
    os::wdCancel(timer);
    if (seconds > 0)
        os::wdStart(timer, ticksFor(std::chrono::seconds(seconds)), close);
}

} // namespace

bool debugShellEnabled()
{
    return enableDebugShellDuration > 0;
}

bool inCInterpreter(os::ShellId shell)
{
    const char* interpreter = os::shellConfigValueGet(shell, "INTERPRETER");
    return interpreter && std::string_view(interpreter) == kCInterpreter;
}

CommandStatus cCommandFunc(Arguments)
{
    if (refusedOverNetwork("C"))
        return kSuccess;
    if (!debugShellEnabled()) {
        os::puts("Debug Shell is not enabled - See the 'eds' command");
        return kSuccess;
    }
    if (os::shellConfigValueSet(os::shellFromTaskGet(os::taskIdSelf()), "INTERPRETER", kCInterpreter) != os::kOk)
        return kCommandError;
    logSyslogMessage(UserEventType::CMD_C, nullptr);
    return kSuccess;
}

CommandStatus edsCommandFunc(Arguments arguments)
{
    // An abort between opening the window and starting its timer would leave it open for good.
    const CtrlCBlocked uninterrupted;
    if (const CommandStatus status = J685_EnableDebugShell(arguments, &enableDebugShellDuration); status != kSuccess)
        return status;

    const int seconds = enableDebugShellDuration;
    restartTimer(enableDebugShellWDogID, seconds, enableDebugShellExpirationRoutine);
    if (seconds > 0) {
        os::printf("Access to Debug Shell is enabled for the next %d sec(s).\n", seconds);
        logSyslogMessage(UserEventType::CMD_EDS,
                         arguments.size() == 1 ? "Default to %d Seconds" : "Enabled for %d seconds", seconds);
    } else {
        os::puts("Debug Shell access is now disabled.");
        logSyslogMessage(UserEventType::CMD_EDS, "Disabled");
    }
    return kSuccess;
}

CommandStatus elaCommandFunc(Arguments arguments)
{
    const std::int32_t& seconds = os::ipcom_localAuthenticationDuration;
    if (arguments.size() == 1) {
        if (seconds > 0)
            os::printf("Local authentication fall back enabled for %d seconds\n", seconds);
        else
            os::puts("Local authentication fall back is disabled. ");
        return kSuccess;
    }

    const CtrlCBlocked uninterrupted;
    if (const CommandStatus status = J685_EnableLocalAuthentication(arguments); status != kSuccess)
        return status;
    restartTimer(localAuthenticationWDogID, seconds, localAuthenticationExpirationRoutine);
    if (seconds > 0)
        os::printf("Local authentication fall back enabled for the next %d sec(s).\n", seconds);
    else
        os::puts("Local authentication fall back is now disabled.");
    return kSuccess;
}

} // namespace korva
