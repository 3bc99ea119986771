#include "os/tty.h"
#include "shell/session_state.h"

namespace korva {
namespace {

constexpr char kCtrlC = 3;
constexpr int kPassed = 0;
constexpr int kConsumed = 1;

} // namespace

int shellHookFunc(os::ShellId shell, char key)
{
    Session* session = findSession(shell);
    if (!session)
        return kPassed;
    noteActivity(*session);
    CtrlCFlags& flags = session->ctrlC;
    if (key != kCtrlC) {
        flags.keysTypedAhead = flags.keysTypedAhead || flags.shellHookFunc_CheckForCtrlC;
        return kPassed;
    }

    if (flags.shellHookFunc_CheckForCtrlC) {
        // Once the command knows, what it prints is its answer, which a second Ctrl-C must leave.
        if (std::exchange(flags.shellHookFunc_FoundCtrlC, true))
            return kConsumed;
        // What the command printed and the line has not taken yet is not wanted any more: on a slow line it would keep
        // the prompt away for seconds. What was typed ahead stays, and so does its echo, which waits in the same
        // output: the configuration tool's records come before its Ctrl-C, and the command still reads them; keys
        // that an engineer typed must show before they run.
        if (!flags.keysTypedAhead)
            os::ioctl(os::shellFdGet(shell), os::kFioWflush);
        return kConsumed;
    }
    if (flags.shellHookFunc_AllowCtrlC)
        return kPassed;

    if (flags.shellHookFunc_AllowPrinting && !session->prCmd_spyIsRunning) {
        // What was typed so far must not hide behind the new prompt.
        os::ioctl(os::shellFdGet(shell), os::kFioRflush);
        os::fdprintf(os::shellFdGet(shell), "^C\n%s", kShellPrompt);
    }
    return kConsumed;
}

CtrlCFlags& ctrlCFlags()
{
    return currentSession().ctrlC;
}

CtrlCPolled::CtrlCPolled() : nested_(std::exchange(ctrlCFlags().shellHookFunc_CheckForCtrlC, true))
{
    if (nested_)
        return;
    ctrlCFlags().shellHookFunc_FoundCtrlC = false;
    ctrlCFlags().keysTypedAhead = false;
}

CtrlCPolled::~CtrlCPolled()
{
    if (nested_)
        return;
    CtrlCFlags& flags = ctrlCFlags();
    flags.shellHookFunc_CheckForCtrlC = false;
    flags.shellHookFunc_FoundCtrlC = false;
}

bool ctrlCPressed()
{
    return ctrlCFlags().shellHookFunc_FoundCtrlC;
}

CtrlCBlocked::CtrlCBlocked() : wasAllowed_(std::exchange(ctrlCFlags().shellHookFunc_AllowCtrlC, false)) {}

CtrlCBlocked::~CtrlCBlocked()
{
    ctrlCFlags().shellHookFunc_AllowCtrlC = wasAllowed_;
}

} // namespace korva
