/// The commands that act on the session itself.
#include "foundation/support/text.h"
#include "monitor/commands/durations.h"
#include "os/show.h"
#include "shell/commands/handlers.h"
#include "shell/session_state.h"

namespace korva {
namespace {

constexpr CommandStatus kCannotExit = 513;
constexpr int kLastSerialChannel = 35;
constexpr int kReportSeconds = 10;
constexpr int kSamplesPerSecond = 1000;

bool onNetworkPort()
{
    const auto channel = sessionChannel();
    return !channel || (*channel > kLastSerialChannel && *channel != kConsoleChannel);
}

} // namespace

CommandStatus acCommandFunc(Arguments arguments)
{
    if (arguments.size() != 1)
        return kCommandError;
    const int level = number(accessLevel());
    if (level < 0 || level >= std::ssize(J685_Access)) {
        J685_Print("ERROR: Invalid access level");
        return kSuccess;
    }
    printLine("Access level is %s.\n", J685_Access[level]);
    return kOutcomeBit | level;
}

CommandStatus alCommandFunc(Arguments arguments)
{
    if (arguments.size() > 1 && korvaDisallowShellExit)
        return fail(kCannotExit, "WARNING: Shell cannot exit. Cannot set auto-logout.");
    if (testForTTY() == 0)
        return J685_Change_Autologout(arguments);
    os::puts("NOTICE: Cannot set auto-logout in SSH.");
    return kSuccess;
}

CommandStatus exitCommandFunc(Arguments arguments)
{
    if (arguments.size() != 1)
        return kCommandError;
    stopPerformanceMonitor(currentSession());
    AutoLogoutWatchdog(0);
    if (!korvaDisallowShellExit || onNetworkPort())
        os::shellExit();
    os::printf("Application which activated the shell has been suspended.\nShell cannot exit.\n");
    return kSuccess;
}

CommandStatus prCommandFunc(Arguments arguments)
{
    if (testForTTY() != 0) {
        os::puts("ERROR: Not a serial port (TTY), cannot run PR");
        return kSuccess;
    }
    if (arguments.size() != 2)
        return kCommandError;

    Session& session = currentSession();
    if (equalsIgnoringCase(arguments[1], "OFF"))
        stopPerformanceMonitor(session);
    else if (!equalsIgnoringCase(arguments[1], "ON"))
        return kCommandError;
    else if (!std::exchange(session.prCmd_spyIsRunning, true))
        os::spy(kReportSeconds, kSamplesPerSecond);
    return kSuccess;
}

} // namespace korva
