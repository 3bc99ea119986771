/// Commands whose body runs in a process of the monitor's, on the session's terminal, while the shell waits.
#pragma once

#include "foundation/executive/ids.h"
#include "foundation/system/command_status.h"

namespace korva {

enum class WorkerFailure { none, spawn, activation };

struct WorkerResult {
    WorkerFailure failure;
    CommandStatus status; ///< The body's.
};

/// The process is "A685-c-00". Ctrl-C does not abort the wait; the body may poll for it.
WorkerResult runWorker(char character, int priority, CommandHandler* body, Arguments arguments);

/// Starts the process "T685-c-00" on the session's terminal, and does not wait for it. `pid` is set before it runs.
WorkerFailure startTestProcess(char character, void (*body)(void* argument), void* argument, Pid* pid);
/// False for `Pid::none`.
bool isRunning(Pid pid);

} // namespace korva
