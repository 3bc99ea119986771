/// What the monitor and the installer need of the maintenance shell, which defines these.
///
/// The console's session can run beside another one, so each has its own state. "The session" is the caller's: the one
/// it runs, or for a worker the one whose terminal is its standard input. Other tasks share a state without a session.
#pragma once

#include "foundation/support/guards.h"
#include "monitor/frame.h"
#include "os/io.h"
#include "os/shell.h"

#include <cstdint>
#include <functional>

namespace korva {

// Ctrl-C. It aborts a command without unwinding its stack, unless one of the two guards is there.

struct CtrlCFlags {
    bool shellHookFunc_CheckForCtrlC; ///< The command polls: the key is only recorded.
    bool shellHookFunc_FoundCtrlC;
    bool shellHookFunc_AllowCtrlC;    ///< The key aborts the command.
    bool shellHookFunc_AllowPrinting; ///< A key that does nothing is answered with a new prompt.
    bool keysTypedAhead;              ///< Keys came while the command polled: their echo waits behind its output.
};
CtrlCFlags& ctrlCFlags();

/// For a command that polls `ctrlCPressed`. They nest, and the outermost forgets the key.
class CtrlCPolled : Pinned {
public:
    CtrlCPolled();
    ~CtrlCPolled();

private:
    bool nested_;
};
bool ctrlCPressed();

/// For a step that must not be interrupted: Ctrl-C does nothing, and whoever ends the session waits. They nest.
class CtrlCBlocked : Pinned {
public:
    CtrlCBlocked();
    ~CtrlCBlocked();

private:
    bool wasAllowed_;
    DeletionDeferred completes_;
};

// Auto-logout

/// Cancels the session's timer and, for a time above 0, starts it again. The next key starts it with the session's
/// time.
int AutoLogoutWatchdog(std::int32_t milliseconds);
/// The session's time, in milliseconds; 0 is off. Setting it starts the timer afresh.
std::int32_t autoLogoutTime();
void setAutoLogoutTime(std::int32_t milliseconds);

/// For long work: no auto-logout, whatever is typed. They nest, and an aborted command does not leave it off.
class AutoLogoutSuspended : Pinned {
public:
    AutoLogoutSuspended();
    ~AutoLogoutSuspended();
};

/// While it is 1, neither "exit" on a serial port nor auto-logout ends a session.
extern std::int32_t korvaDisallowShellExit;

// The session's user

AccessLevel accessLevel();
/// For log records. Either may be null.
const char* korvaUserName();
const char* korvaChannelName();
/// The descriptor of the session's serial channel, or of the console.
int korvaGetFdFromShellData();

/// Asks, and reads a line. 1 for an empty one or one that begins with the letter (in lower case here, in either as
/// typed); else 0, after the stop message unless that is null.
int korva_ask(const char* question, char yes, const char* stopMessage);

// Starting a session

constexpr const char* kConsoleShellName = "dbgSerShell";
constexpr const char* kSerialShellName = "vrSerShell";
constexpr const char* kNetworkShellName = "vrTelShell";
constexpr const char* kShellPrompt = "KORV>";
constexpr int kConsoleChannel = 100;

/// For `os::shellInterpRegister`: "KORVADEFAULT", and "KORVA", which has no prompt until its starter sets one. The
/// first of them also sets up the Ctrl-C hook and auto-logout.
int korvaShellInterpInit_Default(os::ShellInterpreter* interpreter);
int korvaShellInterpInit_Standard(os::ShellInterpreter* interpreter);
/// Creates the lock that admits one maintenance session at a time, beside the console's.
os::SemId korvaCreateMonitorActiveSem();

int korvaShellDataAccessAdd(os::ShellId shell, int level);
int korvaShellDataChnlIdAdd(os::ShellId shell, int channel);

/// From now on a session on the descriptor gets no keys.
int korvaShellStart_hookInstall(int fd = os::kStdIn);
/// The next key on the descriptor will open the gate. For a starter that is about to ask for that key, so that an
/// answer which comes at once is not lost.
void armFirstKeyGate(int fd = os::kStdIn);
/// Lets the keys through again: at once, or with `wait` after swallowing the next one. Returns 0, or -1 when the
/// session or the port went away first, or `userPresent` said no.
int korvaShellStart_hookRemove(int wait, int fd, const std::function<bool()>& userPresent = {});

} // namespace korva
