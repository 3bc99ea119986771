/// What the shell keeps for each maintenance session. Private to this folder.
#pragma once

#include "foundation/memory/heap.h"
#include "shell/session.h"

#include <map>
#include <optional>
#include <string>

namespace korva {

struct AutoLogout {
    std::int32_t milliseconds = 0;
    int suspensions = 0;
    os::WdId wd_id = os::WdId::none;
    bool expired = false;
};

struct Session {
    os::ShellId shell = os::ShellId::none;
    CtrlCFlags ctrlC{};
    AutoLogout autoLogout;
    std::optional<std::string> userName;
    std::optional<std::string> channelName;
    bool holdsLock = false;
    bool prCmd_spyIsRunning = false;
    /// Here and not on the stack, which an aborted command never unwinds.
    Buffer commandExec_argv;
};

inline const char* textOf(const std::optional<std::string>& name)
{
    return name ? name->c_str() : nullptr;
}

/// From `korvaCtxInit` to `korvaCtxFinalize`.
std::map<os::ShellId, Session>& sessions();
/// Null when that is no maintenance session.
Session* findSession(os::ShellId shell);
/// The caller's session, or the state that tasks without one share.
Session& currentSession();

/// Stops the performance monitor if this session started it.
void stopPerformanceMonitor(Session& session);

// auto_logout.cpp

void startAutoLogoutTask();
/// Starts the session's idle time afresh. May be called at interrupt level.
void noteActivity(Session& session);

// ctrl_c.cpp

int shellHookFunc(os::ShellId shell, char key);

} // namespace korva
