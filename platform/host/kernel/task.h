/// The kernel's own view of a task, and what its files need of one another.
#pragma once

#include "platform/host/kernel/fiber.h"
#include "platform/host/kernel/scheduler.h"

#include <array>
#include <memory>
#include <optional>

namespace host {

struct Task {
    Task(std::span<std::uint8_t> memory, void (*entry)()) : stack(memory), fiber(memory, entry) {}
    ~Task();

    std::span<std::uint8_t> stack;
    Fiber fiber;
    os::TaskId id{};
    std::string name;
    std::function<void()> body;
    int error = 0;
    std::array<std::optional<int>, 3> streams; ///< The console's, where none is set.
    std::chrono::microseconds processorTime{};

    int ownPriority = 0;
    int priority = 0;             ///< With what it inherits.
    std::vector<WaitQueue*> held; ///< The mutexes that lend it their waiters' priority.
    int preemptionLocks = 0;
    bool interruptsLocked = false;
    int deletionLocks = 0;

    bool suspended = false;
    bool ending = false; ///< Its deletion has begun.
    WaitQueue* waitingIn = nullptr;
    bool waitsForOutside = false;
    void* parcel = nullptr;
    WaitQueue::Wake wake{};
    Alarm timeout;

    std::uint32_t events = 0;
    WaitQueue eventWait{"events"};
    WaitQueue delay{"delay"};
    WaitQueue deleters{"a task that may not be deleted yet"};
};

// scheduler.cpp

/// Null at interrupt level and outside `runKernel`.
Task* currentTask();
/// Puts the task behind the ready ones of its priority, unless it waits or is suspended.
void makeReady(Task& task);
void makeUnready(Task& task);
/// Works out the task's priority anew, and that of the tasks that inherit it.
void refreshPriority(Task& task);
/// Gives the processor to whoever should have it.
void reschedule();
/// Lets the running task leave the processor for good.
[[noreturn]] void retire(std::unique_ptr<Task> task);
/// The first thing that a task does when it gets the processor.
void buryRetiredTask();

// wait_queue.cpp

bool anyTaskWaitsForOutside();
/// Ends a task's wait without making it ready.
void abandonWait(Task& task);
/// `os::kOk`, or the failure of a wait with that time-out.
int waitResult(WaitQueue::Wake wake, int timeoutTicks);

// tasks.cpp

/// `none` is the caller. Null, with the error number set, when there is no such task.
Task* findTask(os::TaskId id);
const char* stateText(const Task& task);

// clock.cpp

void startClock(Pace pace);
std::int64_t currentTick();
/// A platform call takes some virtual time, so that a polling loop cannot freeze the clock.
void chargeForCall();
void ringDueAlarms();
/// Lets time pass until an alarm is due or a host descriptor was served. False when neither can ever happen.
bool idle();

// host_fds.cpp

bool watchesHostFds();
/// Waits at most that long, or without limit. True when a callback ran.
bool serveHostFds(std::optional<std::chrono::microseconds> timeout);

} // namespace host
