#include "platform/host/kernel/task.h"

#include <algorithm>
#include <utility>

namespace host {
namespace {

int tasksWaitingForOutside = 0;

void release(Task& task, WaitQueue::Wake reason)
{
    abandonWait(task);
    task.wake = reason;
    makeReady(task);
}

} // namespace

WaitQueue::WaitQueue(std::string what, os::Queueing order) : what_(std::move(what)), order_(order) {}

WaitQueue::~WaitQueue()
{
    setHolder(nullptr);
    while (Task* task = next())
        release(*task, Wake::deleted);
}

WaitQueue::Wake WaitQueue::wait(int timeoutTicks, void* parcel)
{
    Task* const task = currentTask();
    if (!task || timeoutTicks == os::kNoWait)
        return Wake::timeout;

    makeUnready(*task);
    task->waitingIn = this;
    task->parcel = parcel;
    tasks_.push_back(task);
    if (timeoutTicks > 0)
        task->timeout.start(timeoutTicks, [task] { release(*task, Wake::timeout); });
    if (holder_)
        refreshPriority(*holder_);

    reschedule();
    return task->wake;
}

WaitQueue::Wake WaitQueue::waitForOutside(int timeoutTicks)
{
    if (Task* task = currentTask(); task && timeoutTicks != os::kNoWait) {
        task->waitsForOutside = true;
        ++tasksWaitingForOutside;
    }
    return wait(timeoutTicks);
}

Task* WaitQueue::wakeOne()
{
    Task* task = next();
    if (task)
        release(*task, Wake::signalled);
    return task;
}

void WaitQueue::wakeAll()
{
    while (wakeOne()) {
    }
}

Task* WaitQueue::next() const
{
    if (tasks_.empty())
        return nullptr;
    return order_ == os::Queueing::fifo ? tasks_.front() : *std::ranges::min_element(tasks_, {}, &Task::priority);
}

void WaitQueue::setHolder(Task* holder)
{
    if (Task* previous = std::exchange(holder_, holder)) {
        std::erase(previous->held, this);
        refreshPriority(*previous);
    }
    if (holder) {
        holder->held.push_back(this);
        refreshPriority(*holder);
    }
}

void WaitQueue::remove(Task& task)
{
    std::erase(tasks_, &task);
    if (holder_)
        refreshPriority(*holder_);
}

bool anyTaskWaitsForOutside()
{
    return tasksWaitingForOutside > 0;
}

void abandonWait(Task& task)
{
    task.timeout.cancel();
    if (std::exchange(task.waitsForOutside, false))
        --tasksWaitingForOutside;
    if (task.waitingIn)
        task.waitingIn->remove(task);
    task.waitingIn = nullptr;
}

int waitResult(WaitQueue::Wake wake, int timeoutTicks)
{
    if (wake == WaitQueue::Wake::signalled)
        return os::kOk;
    if (wake == WaitQueue::Wake::deleted)
        return fail(os::S_objLib_OBJ_DELETED);
    return fail(timeoutTicks == os::kNoWait ? os::S_objLib_OBJ_UNAVAILABLE : os::S_objLib_OBJ_TIMEOUT);
}

} // namespace host
