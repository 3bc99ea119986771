/// The two maintenance interpreters, and what happens when one of their sessions starts, restarts and ends.
#include "os/network.h"
#include "shell/parser.h"
#include "shell/session_state.h"
#include "shell/warning_banner.h"

#include <algorithm>
#include <limits>

namespace korva {
namespace {

constexpr const char* kStandardInterpreter = "KORVA";
constexpr std::int32_t kDefaultIdleSeconds = 300;
constexpr std::int32_t kMillisecondsPerSecond = 1000;
constexpr CtrlCFlags kAtThePrompt = {false, false, false, true};

bool korvaShellStart_hookInstalled = false;

std::int32_t idleSeconds(SessionKind kind)
{
    if (kind == SessionKind::ssh)
        return 0;
    if (kind != SessionKind::network)
        return kDefaultIdleSeconds;
    const int seconds = os::ipcom_sysvar_get_as_int("ipssh.idle_timeout", kDefaultIdleSeconds);
    if (seconds == -1)
        return kDefaultIdleSeconds;
    return std::clamp(seconds, 0, std::numeric_limits<std::int32_t>::max() / kMillisecondsPerSecond);
}

/// The menus have done this for the sessions that they start.
void admitSshLogin(Session& session)
{
    printWarningBanner();
    if (korvaAcquireMonitorActiveSem(-1) != 0)
        os::shellExit();
    session.holdsLock = true;
    korvaSetUserName(session.shell, os::shellConfigValueGet(session.shell, "USER"), "SSH");
}

void resetMonitorGlobals()
{
    J685_Globals.consolePort = "COM0";
    if (J685_Globals.dumpFormat == 0) {
        J685_Globals.dumpFormat = 'B';
        J685_Globals.dumpAddress = 0;
    }
    J685_Input_Buffer.fd = os::kStdIn;
}

int korvaCtxInit(os::ShellId shell)
{
    // A session that changes from one of the two interpreters to the other goes on as it was.
    if (findSession(shell))
        return 0;

    Session& session = sessions()[shell];
    session.shell = shell;
    session.ctrlC = kAtThePrompt;
    session.autoLogout.wd_id = os::wdCreate();

    const SessionKind kind = sessionKind();
    if (kind == SessionKind::ssh)
        admitSshLogin(session);
    resetMonitorGlobals();
    setAutoLogoutTime(idleSeconds(kind) * kMillisecondsPerSecond);
    return 0;
}

/// Does for the aborted command what its guards no longer can.
int korvaCtxRestart(os::ShellId shell)
{
    if (Session* session = findSession(shell)) {
        session->ctrlC = kAtThePrompt;
        session->commandExec_argv = {};
        session->autoLogout.suspensions = 0;
        noteActivity(*session);
    }
    return 0;
}

int korvaCtxFinalize(os::ShellId shell)
{
    Session* session = findSession(shell);
    if (!session)
        return 0;

    stopPerformanceMonitor(*session);
    os::wdDelete(session->autoLogout.wd_id);
    if (session->holdsLock)
        korvaReleaseMonitorActiveSem();
    sessions().erase(shell);
    return 0;
}

int korvaShellInterpInit_Common(os::ShellInterpreter* interpreter, const char* name, const char* prompt)
{
    *interpreter = {name, prompt, korvaCtxInit, korvaCtxRestart, korvaCtxFinalize, korvaParser};
    if (std::exchange(korvaShellStart_hookInstalled, true))
        return os::kOk;

    const int status = os::shellInputHookAdd(shellHookFunc);
    if (status == os::kOk)
        startAutoLogoutTask();
    return status;
}

} // namespace

int korvaShellInterpInit_Default(os::ShellInterpreter* interpreter)
{
    return korvaShellInterpInit_Common(interpreter, "KORVADEFAULT", kShellPrompt);
}

int korvaShellInterpInit_Standard(os::ShellInterpreter* interpreter)
{
    return korvaShellInterpInit_Common(interpreter, kStandardInterpreter, "");
}

int korva()
{
    const int status =
        os::shellConfigValueSet(os::shellFromTaskGet(os::taskIdSelf()), "INTERPRETER", kStandardInterpreter);
    ctrlCFlags().shellHookFunc_AllowPrinting = true;
    return status;
}

} // namespace korva
