/// The kernel shell's own record of its sessions and interpreters.
#pragma once

#include "os/shell.h"
#include "platform/host/kernel/scheduler.h"

#include <string>
#include <string_view>
#include <vector>

namespace host::shell {

constexpr const char* kInterpreterKey = "INTERPRETER";

/// An interpreter, as one session uses it.
struct Context {
    const os::ShellInterpreter* interpreter;
    std::string prompt;
};

enum class Phase { running, restarting, ending, finalizing };

/// Another task can end a session at any scheduling point: only its own task keeps a pointer across one.
struct Session {
    os::ShellId id = os::ShellId::none;
    std::string name;
    int fd = os::kError;
    os::TaskId task = os::TaskId::none;
    Phase phase = Phase::running;
    os::ShellConfig config;
    std::map<std::string, int, std::less<>> data;
    std::vector<Context> contexts;
    int error = 0;
    std::string line;                 ///< Not on the stack, which is not unwound when the session ends.
    bool afterCarriageReturn = false; ///< While the session edits its own line.
    WaitQueue ended{"shell session"};
};

/// Null when there is no such session.
Session* find(os::ShellId shell);
Context* findContext(Session& session, std::string_view interpreter);

/// Null when none has the name.
const os::ShellInterpreter* findInterpreter(std::string_view name);
const os::ShellConfig& defaultConfig();
extern const os::ShellInterpreter kCInterpreter;

/// Shows a key to the input hooks, and acts on Ctrl-C. True when the key is consumed.
bool offerKey(os::ShellId shell, char key);
/// Shows the keys that arrive on the session's terminal to the input hooks, and acts on Ctrl-C.
void watchKeys(const Session& session);
void unwatchKeys(const Session& session);

} // namespace host::shell
