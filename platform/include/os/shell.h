/// The kernel shell. A session is a task that reads lines from a terminal and hands them to an interpreter.
///
/// It ends when it exits, when it is terminated, or when its terminal is gone. It never closes the terminal. Ctrl-C
/// aborts the running command, unless an input hook takes the key. Calls that return `int` give `kOk` or `kError`.
#pragma once

#include "os/kernel.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace os {

/// Ids of ended sessions are refused, and never used again.
enum class ShellId : std::uint32_t { none = 0 };

// Interpreters. The kernel brings one of its own, "C", which calls routines by name.

struct ShellInterpreter {
    const char* name;
    const char* prompt;
    /// In the session's task, before the session first uses the interpreter.
    int (*contextInit)(ShellId shell);
    /// In the session's new task, after a command was aborted.
    int (*contextRestart)(ShellId shell);
    /// In the task that ends the session, while its id is still valid.
    int (*contextFinalize)(ShellId shell);
    /// The line comes without its end.
    int (*parser)(ShellId shell, const char* line);
};

/// `describe` fills the record; its failure is returned.
int shellInterpRegister(int (*describe)(ShellInterpreter* interpreter));

// Sessions

/// The value "INTERPRETER" names the interpreter of the next line.
using ShellConfig = std::map<std::string, std::string, std::less<>>;

/// The values of every new session, unless it is given others. Refuses an interpreter that is not registered.
int shellConfigDefaultSet(const ShellConfig& config);

/// Starts a session on a descriptor (`kStdIn`: the caller's), whose options it sets to `kOptTerminal`. A null name
/// lets the kernel choose one; a name in use is refused. The session may have ended by the time this returns.
int shellGenericInit(const ShellConfig& config, const char* taskName, int fd, ShellId* shell = nullptr);
/// Ends the caller's session, without unwinding its stack. Returns only to a task that is not a session's.
void shellExit();
/// Ends a session wherever its task is.
int shellTerminate(ShellId shell);
/// Abandons the running command: the session goes on in a new task of the same name. Not for its own task.
int shellRestart(ShellId shell);
/// Returns when the session has ended.
void shellWaitForEnd(ShellId shell);

/// These give `none` when there is no such session.
ShellId shellFromTaskGet(TaskId task);
ShellId shellFromNameGet(const char* taskName);
ShellId shellFromFdGet(int fd);

TaskId shellTaskGet(ShellId shell);
/// Null when there is no such session.
const char* shellNameGet(ShellId shell);
/// The descriptor behind the session's three standard streams.
int shellFdGet(ShellId shell);

/// Null when the session or the value does not exist.
const char* shellConfigValueGet(ShellId shell, const char* name);
int shellConfigValueSet(ShellId shell, const char* name, const char* value);

/// Numbers that travel with a session. Adding one again replaces it.
int shellDataAdd(ShellId shell, const char* name, int value);
std::optional<int> shellDataGet(ShellId shell, const char* name);

/// The prompt of the session's present interpreter, from the next line on.
int shellPromptFmtSet(ShellId shell, const char* prompt);

/// The error number that the session's last command left.
int shellErrnoGet(ShellId shell);
void shellErrnoSet(ShellId shell, int error);

// Input hooks

/// Sees each key of each session as it arrives, at interrupt level, while the terminal has `kOptAbort`. On a terminal
/// that another reader has made raw, it sees the keys of the command line as the session's task reads them. Returns 1
/// to consume the key, 0 to let it through. The newest hook is asked first, and a hook may delete itself.
using ShellInputHook = int (*)(ShellId shell, char key);
int shellInputHookAdd(ShellInputHook hook);
int shellInputHookDelete(ShellInputHook hook);

} // namespace os
