#include "platform/host/kernel/address_space.h"
#include "platform/host/kernel/task.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace host {
namespace {

struct Scheduler {
    Fiber hostThread;
    std::vector<Task*> ready; ///< Most urgent first. The running task is among them.
    Task* running = nullptr;
    std::unique_ptr<Task> retired;
    bool inInterrupt = false;
    bool stopping = false;
    int errorOutsideTasks = 0;

    std::int64_t servedTick = 0;
    int timeSlice = 0;
    std::chrono::microseconds runningSince{};
    std::int64_t sliceStart = 0;
};
// Never destroyed, so that other objects may use the kernel until the program is gone.
Scheduler& scheduler = *new Scheduler;

bool isReady(const Task& task)
{
    return !task.suspended && task.waitingIn == nullptr;
}

bool holdsProcessor(const Task& task)
{
    return isReady(task) && (task.preemptionLocks > 0 || task.interruptsLocked);
}

void switchTo(Task* next)
{
    Task* const previous = std::exchange(scheduler.running, next);
    const auto now = uptime();
    if (previous)
        previous->processorTime += now - scheduler.runningSince;
    scheduler.runningSince = now;
    // Not the last tick served: after the processor stood idle, that is long past, and the slice would end at once.
    scheduler.sliceStart = currentTick();

    (previous ? previous->fiber : scheduler.hostThread).switchTo(next ? next->fiber : scheduler.hostThread);
    buryRetiredTask();
}

template <typename Action>
void atInterruptLevel(Action action)
{
    const bool nested = std::exchange(scheduler.inInterrupt, true);
    action();
    scheduler.inInterrupt = nested;
}

void endTimeSlice(Task& task)
{
    if (scheduler.timeSlice == 0 || holdsProcessor(task) ||
        scheduler.servedTick - scheduler.sliceStart < scheduler.timeSlice)
        return;
    scheduler.sliceStart = scheduler.servedTick;
    makeUnready(task);
    makeReady(task);
}

void serveTick()
{
    const std::int64_t tick = currentTick();
    if (std::exchange(scheduler.servedTick, tick) == tick)
        return;
    // Input first: what arrived in time must not lose against its time-out.
    atInterruptLevel([] {
        serveHostFds(std::chrono::microseconds::zero());
        ringDueAlarms();
    });
    if (scheduler.running)
        endTimeSlice(*scheduler.running);
}

int& errorNumber()
{
    Task* task = currentTask();
    return task ? task->error : scheduler.errorOutsideTasks;
}

} // namespace

Task* currentTask()
{
    return scheduler.inInterrupt ? nullptr : scheduler.running;
}

void makeReady(Task& task)
{
    if (isReady(task))
        scheduler.ready.insert(std::ranges::upper_bound(scheduler.ready, task.priority, {}, &Task::priority), &task);
}

void makeUnready(Task& task)
{
    std::erase(scheduler.ready, &task);
}

void refreshPriority(Task& task)
{
    int priority = task.ownPriority;
    for (const WaitQueue* mutex : task.held) {
        if (const Task* waiter = mutex->next())
            priority = std::min(priority, waiter->priority);
    }
    if (priority == task.priority)
        return;

    makeUnready(task);
    task.priority = priority;
    makeReady(task);
    if (task.waitingIn && task.waitingIn->holder())
        refreshPriority(*task.waitingIn->holder());
}

void reschedule()
{
    Task* const task = currentTask();
    if (!task || (holdsProcessor(*task) && !scheduler.stopping))
        return;
    Task* const next = scheduler.ready.empty() || scheduler.stopping ? nullptr : scheduler.ready.front();
    if (next != task)
        switchTo(next);
}

void retire(std::unique_ptr<Task> task)
{
    task->suspended = true;
    makeUnready(*task);
    scheduler.retired = std::move(task);
    reschedule();
    os::panic("a deleted task ran on");
}

void buryRetiredTask()
{
    scheduler.retired.reset();
}

void schedulingPoint()
{
    const Task* task = currentTask();
    if (!task)
        return;
    const int hostError = errno;
    chargeForCall();
    if (!task->interruptsLocked)
        serveTick();
    reschedule();
    errno = hostError;
}

std::chrono::microseconds ownProcessorTime()
{
    const Task* task = currentTask();
    return task ? task->processorTime + (uptime() - scheduler.runningSince) : std::chrono::microseconds::zero();
}

void interrupt(const std::function<void()>& action)
{
    atInterruptLevel(action);
}

void startKernel(Pace pace)
{
    mapAddressSpace();
    startClock(pace);
}

Halt runKernel()
{
    bool alive = true;
    while (alive && !scheduler.stopping) {
        if (scheduler.ready.empty())
            atInterruptLevel([&] { alive = idle(); });
        else
            switchTo(scheduler.ready.front());
    }
    return std::exchange(scheduler.stopping, false) ? Halt::stopped : Halt::deadlock;
}

void stopKernel()
{
    scheduler.stopping = true;
    while (currentTask())
        os::taskSuspend(os::TaskId::none);
}

int fail(int error)
{
    errorNumber() = error;
    return os::kError;
}

} // namespace host

using namespace host;

void os::taskLock()
{
    if (Task* task = currentTask())
        ++task->preemptionLocks;
}

void os::taskUnlock()
{
    if (Task* task = currentTask(); task && task->preemptionLocks > 0)
        --task->preemptionLocks;
    schedulingPoint();
}

int os::intLock()
{
    Task* task = currentTask();
    return task && std::exchange(task->interruptsLocked, true) ? 1 : 0;
}

void os::intUnlock(int key)
{
    if (Task* task = currentTask())
        task->interruptsLocked = key != 0;
    schedulingPoint();
}

bool os::intContext()
{
    return scheduler.inInterrupt;
}

void os::kernelTimeSlice(int ticks)
{
    scheduler.timeSlice = std::max(ticks, 0);
}

int os::errnoGet()
{
    return errorNumber();
}

void os::errnoSet(int error)
{
    errorNumber() = error;
}

const char* os::strerror(int error)
{
    static constexpr std::pair<int, const char*> kKernelErrors[] = {
        {S_objLib_OBJ_ID_ERROR, "S_objLib_OBJ_ID_ERROR"},
        {S_objLib_OBJ_UNAVAILABLE, "S_objLib_OBJ_UNAVAILABLE"},
        {S_objLib_OBJ_DELETED, "S_objLib_OBJ_DELETED"},
        {S_objLib_OBJ_TIMEOUT, "S_objLib_OBJ_TIMEOUT"},
        {S_msgQLib_INVALID_MSG_LENGTH, "S_msgQLib_INVALID_MSG_LENGTH"},
        {S_eventLib_TIMEOUT, "S_eventLib_TIMEOUT"},
        {S_eventLib_NOT_ALL_EVENTS, "S_eventLib_NOT_ALL_EVENTS"},
    };
    for (const auto& [number, text] : kKernelErrors) {
        if (number == error)
            return text;
    }
    return std::strerror(error);
}

void os::panic(const char* reason)
{
    std::fprintf(stderr, "panic in %s: %s\n", currentTask() ? currentTask()->name.c_str() : "the kernel", reason);
    std::abort();
}
