/// The input hooks, and what Ctrl-C does when none of them takes it.
#include "os/tty.h"
#include "platform/host/serial/terminals.h"
#include "platform/host/shell/session.h"

#include <algorithm>
#include <cerrno>

namespace host::shell {
namespace {

constexpr char kAbortKey = 3;
/// Above the session's own, so that the command gets no further.
constexpr int kAbortPriority = 0;

/// The newest first.
std::vector<os::ShellInputHook> hooks;

void abortCommand(os::ShellId shell)
{
    // What was typed ahead was meant for a run that is now given up, and what the run printed and the line has not
    // taken yet would keep the prompt away for as long as the line needs for it.
    os::ioctl(os::shellFdGet(shell), os::kFioFlush);
    os::fdprintf(os::shellFdGet(shell), "^C\n");
    // A task of its own, since deleting the session's task may have to wait.
    spawn("tShellAbort", kAbortPriority, [shell] { os::shellRestart(shell); });
}

} // namespace

bool offerKey(os::ShellId shell, char key)
{
    for (const os::ShellInputHook hook : std::vector(hooks))
        if (hook(shell, key) != 0)
            return true;
    if (key == kAbortKey)
        abortCommand(shell);
    return key == kAbortKey;
}

void watchKeys(const Session& session)
{
    setKeyHook(session.fd, [shell = session.id](char key) { return offerKey(shell, key); });
}

void unwatchKeys(const Session& session)
{
    setKeyHook(session.fd, {});
}

} // namespace host::shell

namespace os {

using host::shell::hooks;

int shellInputHookAdd(ShellInputHook hook)
{
    if (!hook)
        return host::fail(EINVAL);
    hooks.insert(hooks.begin(), hook);
    return kOk;
}

int shellInputHookDelete(ShellInputHook hook)
{
    return std::erase(hooks, hook) > 0 ? kOk : host::fail(ENOENT);
}

} // namespace os
