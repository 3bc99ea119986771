/// The kernel as the rest of the board sees it. Tasks are fibers on one host thread, so nothing here needs a lock, and
/// nothing may block that thread. A task gives up the processor only in `schedulingPoint` and in a wait.
#pragma once

#include "os/kernel.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace host {

constexpr int kTicksPerSecond = 1000;

enum class Pace {
    wallClock,
    fast, ///< Virtual time: when every task waits, the clock jumps to the next deadline.
};

enum class Halt {
    stopped,
    deadlock, ///< Every task waits, and neither an alarm nor a host descriptor could wake one.
};

/// Maps the heap and a blank battery-backed memory, and starts the clock. Once in a process, before any other call.
void startKernel(Pace pace);
/// Runs the tasks.
Halt runKernel();
/// Makes `runKernel` return. A task that calls this never runs again; an alarm or a callback runs to its end.
void stopKernel();

/// `os::taskSpawn` for the board's own tasks. What `body` captured is destroyed when the task ends, however it ends.
os::TaskId spawn(const std::string& name, int priority, std::function<void()> body);
/// What `os::reboot` does after its hooks. Should that return, the calling task is suspended for good.
void onReboot(std::function<void()> reset);

/// Serves due alarms and ready host descriptors, then lets a more urgent task run. Every platform call has one, at
/// its start, or at its end when it may have woken a task. Does nothing at interrupt level.
void schedulingPoint();
/// Runs the action at interrupt level, at once. The tasks that it wakes run at the next scheduling point.
void interrupt(const std::function<void()>& action);
/// Sets the error number and returns `os::kError`.
int fail(int error);

/// Since `startKernel`.
std::chrono::microseconds uptime();
/// Under `Pace::fast`, lets time follow the wall clock for that long: for a task that polls for a person or a peer.
void followWallClockFor(int ticks);

struct Task;

/// Where tasks wait for something. A task that is deleted leaves the queue; a queue that is destroyed releases its
/// tasks with `Wake::deleted`, after which they must not touch its owner.
class WaitQueue {
public:
    enum class Wake { signalled, timeout, deleted };

    /// `what` is for the task listings.
    explicit WaitQueue(std::string what, os::Queueing order = os::Queueing::priority);
    WaitQueue(const WaitQueue&) = delete;
    WaitQueue& operator=(const WaitQueue&) = delete;
    ~WaitQueue();

    /// `os::kNoWait`, and any wait at interrupt level, times out at once. Whoever wakes the task may use `parcel`.
    Wake wait(int timeoutTicks, void* parcel = nullptr);
    /// As `wait`, for a person or a peer: even under `Pace::fast`, time follows the wall clock meanwhile.
    Wake waitForOutside(int timeoutTicks);

    /// These only make tasks ready; they run at the next scheduling point. `wakeOne` returns the task, or null.
    Task* wakeOne();
    void wakeAll();

    /// The task that `wakeOne` would wake, or null.
    [[nodiscard]] Task* next() const;
    [[nodiscard]] const std::vector<Task*>& tasks() const { return tasks_; }
    [[nodiscard]] const std::string& what() const { return what_; }

    /// The task that inherits the priority of those waiting here, or null.
    [[nodiscard]] Task* holder() const { return holder_; }
    void setHolder(Task* holder);
    /// Takes a task out without waking it.
    void remove(Task& task);

private:
    std::string what_;
    os::Queueing order_;
    std::vector<Task*> tasks_;
    Task* holder_ = nullptr;
};

/// Runs an action once, at interrupt level, after some ticks. Destroying it cancels it.
class Alarm {
public:
    Alarm() = default;
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;
    ~Alarm() { cancel(); }

    void start(std::int64_t ticks, std::function<void()> action);
    void cancel();
    [[nodiscard]] bool running() const { return running_; }
    /// 0 when it is not running.
    [[nodiscard]] std::int64_t ticksLeft() const;

private:
    friend struct AlarmClock;

    std::multimap<std::int64_t, Alarm*>::iterator entry_;
    bool running_ = false;
    std::function<void()> action_;
};

/// Calls back at interrupt level, with poll's `revents`, for as long as the host descriptor has one of poll's
/// `events`, an error or a hang-up. Watching it again replaces the watch. Both may be called from a callback.
void watchHostFd(int fd, short events, std::function<void(short revents)> callback);
void unwatchHostFd(int fd);
/// Blocks the calling task, as `waitForOutside`, until a host descriptor that nobody watches is ready. False after
/// the time-out.
bool awaitHostFd(int fd, short events, int timeoutTicks);

/// A task, as the listings show it.
struct TaskReport {
    os::TaskId id;
    std::string name;
    int priority;
    const char* stateText;
    int error;
    std::string waitsFor; ///< Empty unless it is pended.
    std::int64_t ticksLeft;
    std::uint32_t stackBase;
    std::uint32_t stackSize;
    std::chrono::microseconds processorTime;
};
/// Oldest first.
std::vector<TaskReport> reportTasks();
/// The processor time that the calling task has had, the present turn included. 0 at interrupt level.
std::chrono::microseconds ownProcessorTime();

} // namespace host
