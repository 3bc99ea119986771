/// Each session has a timer; one task ends the sessions whose timers ran out.
#include "foundation/time/ticks.h"
#include "shell/session_state.h"

#include <algorithm>

namespace korva {
namespace {

constexpr int kTaskPriority = 100;
constexpr int kEndingPriority = 0;
constexpr std::size_t kTaskStack = 4096;

// Several timers may run out before the task wakes, and a binary semaphore keeps only one give.
// The semaphore therefore just says "look"; the flag in each session says whose time is up.
os::SemId AutologoutSem = os::SemId::none;
/// The menus run one session at a time.
os::ShellId expiredMenusSession = os::ShellId::none;

// Starts the timer afresh with the given time. Zero or a negative time only cancels it, which is
// how a suspended or disabled logout is expressed.
int arm(Session& session, std::int32_t milliseconds)
{
    os::wdCancel(session.autoLogout.wd_id);
    if (milliseconds <= 0)
        return os::kOk;
    const auto expire = [](void* owner) { AutoLogoutExpiration(static_cast<Session*>(owner)->shell); };
    return os::wdStart(session.autoLogout.wd_id, ticksFor(std::chrono::milliseconds(milliseconds)), expire, &session);
}

os::ShellId takeExpiredSession()
{
    for (auto& [shell, session] : sessions())
        if (std::exchange(session.autoLogout.expired, false))
            return shell;
    return os::ShellId::none;
}

void endSession(os::ShellId shell)
{
    os::taskPrioritySet(os::TaskId::none, kEndingPriority);
    // Noted before the session is terminated, so that `endedByAutoLogout` already answers while it
    // ends. The id may stay here afterwards, since ids are never used again.
    if (shell == os::shellFromNameGet(kSerialShellName) || shell == os::shellFromNameGet(kNetworkShellName))
        expiredMenusSession = shell;
    os::shellTerminate(shell);
    os::taskPrioritySet(os::TaskId::none, kTaskPriority);
}

void autoLogoutTask(void*)
{
    // An expiry that falls while `korvaDisallowShellExit` is set is used up without ending the
    // session; its timer runs again only when something arms it.
    while (os::semTake(AutologoutSem, os::kWaitForever) == os::kOk)
        for (os::ShellId shell; (shell = takeExpiredSession()) != os::ShellId::none;)
            if (!korvaDisallowShellExit)
                endSession(shell);
}

} // namespace

void startAutoLogoutTask()
{
    AutologoutSem = os::semBCreate(os::Queueing::priority, os::SemState::empty);
    os::taskSpawn("AutologoutTask", kTaskPriority, kTaskStack, autoLogoutTask);
}

void noteActivity(Session& session)
{
    arm(session, session.autoLogout.suspensions > 0 ? 0 : session.autoLogout.milliseconds);
}

// Leaves the session's own setting alone: the next `noteActivity` goes back to the stored time.
int AutoLogoutWatchdog(std::int32_t milliseconds)
{
    return arm(currentSession(), milliseconds);
}

void AutoLogoutExpiration(os::ShellId shell)
{
    if (Session* session = findSession(shell)) {
        // The flag must be set before the give, or the woken task could find nothing to do and
        // sleep again.
        session->autoLogout.expired = true;
        os::semGive(AutologoutSem);
    }
}

bool endedByAutoLogout(os::ShellId shell)
{
    return shell == expiredMenusSession;
}

std::int32_t autoLogoutTime()
{
    return currentSession().autoLogout.milliseconds;
}

void setAutoLogoutTime(std::int32_t milliseconds)
{
    Session& session = currentSession();
    session.autoLogout.milliseconds = milliseconds;
    noteActivity(session);
}

AutoLogoutSuspended::AutoLogoutSuspended()
{
    Session& session = currentSession();
    ++session.autoLogout.suspensions;
    noteActivity(session);
}

AutoLogoutSuspended::~AutoLogoutSuspended()
{
    // A worker can outlive the command that started it, whose abort has then cleared the count.
    Session& session = currentSession();
    // Held at 0, because from -1 the next suspension would only reach 0 and leave the timer
    // running.
    session.autoLogout.suspensions = std::max(session.autoLogout.suspensions - 1, 0);
    noteActivity(session);
}

} // namespace korva
