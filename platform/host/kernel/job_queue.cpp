/*
 * Runs jobs one after another in a task that the first job starts. Callers append a job and wake
 * that task, which takes jobs from the front and waits when there are none.
 */
#include "platform/host/kernel/job_queue.h"

#include <utility>

int (*os::workQPanicHook)() = nullptr;

namespace host {
namespace {

constexpr std::size_t kAlarmingBacklog = 1024;

} // namespace

void JobQueue::add(std::function<void()> job)
{
    jobs_.push_back(std::move(job));
    // Equality makes the hook run when the backlog reaches 1024, not again for each job beyond
    // that.
    if (jobs_.size() == kAlarmingBacklog && os::workQPanicHook)
        os::workQPanicHook();
    if (!std::exchange(started_, true))
        spawn(taskName_, 0, [this] { serve(); });
    idle_.wakeAll();
    schedulingPoint();
}

void JobQueue::serve()
{
    for (;;) {
        while (jobs_.empty())
            idle_.wait(os::kWaitForever);
        const std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        job();
    }
}

} // namespace host

int os::excJobAdd(Routine routine, void* argument)
{
    static auto& jobs = *new host::JobQueue("tExcTask");
    jobs.add([routine, argument] { routine(argument); });
    return kOk;
}
