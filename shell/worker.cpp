#include "shell/worker.h"

#include "foundation/executive/process.h"
#include "monitor/upcalls.h"

namespace korva {
namespace {

/// Lies on the stack of the shell's task, which cannot be deleted while it waits.
struct Job {
    CommandHandler* body;
    Arguments arguments;
    int terminal;
    os::SemId done;
    CommandStatus status;
};

void work(const StartArguments& start)
{
    Job& job = *fromAddress<Job>(start[0]);
    for (const int stream : {os::kStdIn, os::kStdOut, os::kStdErr})
        os::ioTaskStdSet(os::taskIdSelf(), stream, job.terminal);
    job.status = job.body(job.arguments);
    os::semGive(job.done);
}

} // namespace

WorkerResult runWorker(char character, int priority, CommandHandler* body, Arguments arguments)
{
    const CtrlCBlocked uninterrupted;
    Job job = {body, arguments, os::ioTaskStdGet(os::taskIdSelf(), os::kStdIn),
               os::semBCreate(os::Queueing::priority, os::SemState::empty), kSuccess};
    const Finally cleanUp([&] { os::semDelete(job.done); });

    const StartBlock block = startBlock(toAddress(&job));
    Pid pid = Pid::none;
    if (spawn_p(genApplID_p('A', kMonitorApplication, character, 0), 0, priority, kWorkerStacks, &block, &pid) !=
        p2vStatus::ok)
        return {WorkerFailure::spawn, kCommandError};
    if (activate_p(pid, work) != p2vStatus::ok) {
        delete_p(pid);
        return {WorkerFailure::activation, kCommandError};
    }
    os::semTake(job.done, os::kWaitForever);
    return {WorkerFailure::none, job.status};
}

} // namespace korva
