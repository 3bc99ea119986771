/*
 * Runs a routine in a process of its own on the caller's terminal. Both starters go through
 * startOnTerminal, which passes the terminal, the routine and its argument to runOnTerminal as
 * three words. runWorker shares a Job on its stack with the new process and blocks on the job's
 * semaphore until the status is stored. startTestProcess does not wait, so what its argument
 * points to must outlive the process.
 */
#include "shell/worker.h"

#include "foundation/executive/process.h"
#include "monitor/upcalls.h"

namespace korva {
namespace {

constexpr int kTestPriority = 200;
constexpr std::uint32_t kTestStacks = stackWord(0x800, 0x800);

/// Lies on the stack of the shell's task, which cannot be deleted while it waits.
struct Job {
    CommandHandler* body;
    Arguments arguments;
    os::SemId done;
    CommandStatus status;
};

void work(void* argument)
{
    Job& job = *static_cast<Job*>(argument);
    // The status is stored before the semaphore is given, because the waiter may return and end
    // the Job's life as soon as it wakes.
    job.status = job.body(job.arguments);
    os::semGive(job.done);
}

void runOnTerminal(const StartArguments& start)
{
    for (const int stream : {os::kStdIn, os::kStdOut, os::kStdErr})
        os::ioTaskStdSet(os::taskIdSelf(), stream, static_cast<int>(start[0]));
    fromAddress<void(void*)>(start[1])(fromAddress<void>(start[2]));
}

WorkerFailure startOnTerminal(p2vName name, int priority, std::uint32_t stacks, os::Routine body, void* argument,
                              Pid* pid)
{
    const StartBlock block =
        startBlock(os::ioTaskStdGet(os::taskIdSelf(), os::kStdIn), toAddress(body), toAddress(argument));
    if (spawn_p(name, 0, priority, stacks, &block, pid) != p2vStatus::ok)
        return WorkerFailure::spawn;
    if (activate_p(*pid, runOnTerminal) != p2vStatus::ok) {
        // Clears the caller's pid as well, so that isRunning gives false after a failed
        // activation.
        delete_p(std::exchange(*pid, Pid::none));
        return WorkerFailure::activation;
    }
    return WorkerFailure::none;
}

} // namespace

WorkerResult runWorker(char character, int priority, CommandHandler* body, Arguments arguments)
{
    const CtrlCBlocked uninterrupted;
    Job job = {body, arguments, os::semBCreate(os::Queueing::priority, os::SemState::empty), kCommandError};
    const Finally cleanUp([&] { os::semDelete(job.done); });

    Pid pid = Pid::none;
    const WorkerFailure failure =
        startOnTerminal(genApplID_p('A', kMonitorApplication, character, 0), priority, kWorkerStacks, work, &job, &pid);
    // Without a started process nobody would give the semaphore, and this would block for good.
    // The status is then still kCommandError.
    if (failure == WorkerFailure::none)
        os::semTake(job.done, os::kWaitForever);
    return {failure, job.status};
}

WorkerFailure startTestProcess(char character, void (*body)(void* argument), void* argument, Pid* pid)
{
    return startOnTerminal(genApplID_p('T', kMonitorApplication, character, 0), kTestPriority, kTestStacks, body,
                           argument, pid);
}

bool isRunning(Pid pid)
{
    return pid != Pid::none && status_p(pid) != kProcessGone;
}

} // namespace korva
