/// Keeps the keys from a new session until its starter has said "Press Enter to Continue...".
#include "foundation/time/ticks.h"
#include "shell/session_state.h"

namespace korva {
namespace {

constexpr std::chrono::milliseconds kPollTime{100};

struct Gate {
    bool korvaShellStart_RemoveOnNextKey = false;
};

/// By descriptor, so that a console that nobody attends does not swallow the keys of another session.
std::map<int, Gate> gates;

int terminalBehind(int fd)
{
    return fd == os::kStdIn ? os::ioTaskStdGet(os::taskIdSelf(), os::kStdIn) : fd;
}

int korvaShellStart_shellHookFunc(os::ShellId shell, char key);

void removeGate(int terminal)
{
    if (gates.erase(terminal) > 0 && gates.empty())
        os::shellInputHookDelete(korvaShellStart_shellHookFunc);
}

int korvaShellStart_shellHookFunc(os::ShellId shell, char)
{
    const auto gate = gates.find(os::shellFdGet(shell));
    if (gate == gates.end())
        return 0;
    if (gate->second.korvaShellStart_RemoveOnNextKey)
        removeGate(gate->first);
    if (Session* session = findSession(shell))
        noteActivity(*session);
    return 1;
}

bool awaitKey(int terminal, const std::function<bool()>& userPresent)
{
    const os::ShellId shell = os::shellFromFdGet(terminal);
    armFirstKeyGate(terminal);

    while (gates.contains(terminal) && findSession(shell)) {
        os::taskDelay(ticksFor(kPollTime));
        if (korvaTestPort(terminal) == kPortGone || (userPresent && !userPresent())) {
            AutoLogoutExpiration(shell);
            return false;
        }
    }
    return findSession(shell) != nullptr;
}

} // namespace

int korvaTestPort(int fd)
{
    return os::select(fd, os::kNoWait) == os::kError ? kPortGone : 0;
}

void armFirstKeyGate(int fd)
{
    if (const auto gate = gates.find(terminalBehind(fd)); gate != gates.end())
        gate->second.korvaShellStart_RemoveOnNextKey = true;
}

int korvaShellStart_hookInstall(int fd)
{
    const int terminal = terminalBehind(fd);
    const bool first = gates.empty();
    gates[terminal] = {};
    return first ? os::shellInputHookAdd(korvaShellStart_shellHookFunc) : os::kOk;
}

int korvaShellStart_hookRemove(int wait, int fd, const std::function<bool()>& userPresent)
{
    const int terminal = terminalBehind(fd);
    const bool ready = !wait || awaitKey(terminal, userPresent);
    removeGate(terminal);
    return ready ? 0 : -1;
}

} // namespace korva
