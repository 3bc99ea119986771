/// The controller's kernel: tasks, semaphores, message queues, events and timers.
///
/// There is one processor, and the most urgent ready task has it (priority 0 is the most urgent, 255 the least). Any
/// call into the platform may hand it to a more urgent task. Calls that fail return `kError` or a `none` id and leave
/// the reason in the calling task's error number. Ids of deleted objects are refused, and never used again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

constexpr int kOk = 0;
constexpr int kError = -1;

/// Time-outs are counted in clock ticks.
constexpr int kNoWait = 0;
constexpr int kWaitForever = -1;

// Error numbers beside those of <cerrno>.
constexpr int S_objLib_OBJ_ID_ERROR = 0x3D0001;
constexpr int S_objLib_OBJ_UNAVAILABLE = 0x3D0002;
constexpr int S_objLib_OBJ_DELETED = 0x3D0003;
constexpr int S_objLib_OBJ_TIMEOUT = 0x3D0004;
constexpr int S_msgQLib_INVALID_MSG_LENGTH = 0x410001;
constexpr int S_eventLib_TIMEOUT = 0x860001;
constexpr int S_eventLib_NOT_ALL_EVENTS = 0x860002;

int errnoGet();
void errnoSet(int error);
const char* strerror(int error);

/// Stops the processor for a fault in the program itself. Never for bad input.
[[noreturn]] void panic(const char* reason);

/// What a task, a timer or a deferred job runs.
using Routine = void (*)(void* argument);

/// The order in which waiting tasks are served.
enum class Queueing { fifo, priority };

// Tasks

/// Where a call takes a task, `none` stands for the caller.
enum class TaskId : std::uint32_t { none = 0 };

struct TaskInfo {
    char name[32];
    int priority;
    bool suspended;
    bool delayed;
    bool pended;
    const char* stateText; ///< "READY", "PEND+T", "DELAY+S" and so on.
};

/// Starts a task, which ends when `entry` returns. A null name lets the kernel choose one.
TaskId taskSpawn(const char* name, int priority, std::size_t stackSize, Routine entry, void* argument = nullptr);
/// Ends a task wherever it is. Its stack is not unwound: no destructor runs, and what it holds stays held.
int taskDelete(TaskId task);
/// Between these, whoever deletes the caller waits. They nest.
void taskSafe();
void taskUnsafe();
int taskSuspend(TaskId task);
int taskResume(TaskId task);
/// A delay of 0 lets the other ready tasks of the caller's priority run.
int taskDelay(int ticks);
int taskPrioritySet(TaskId task, int priority);
int taskPriorityGet(TaskId task, int* priority);

TaskId taskIdSelf();
int taskIdVerify(TaskId task);
bool taskIsSuspended(TaskId task);
/// Null when there is no such task.
const char* taskName(TaskId task);
TaskId taskNameToId(const char* name);
int taskInfoGet(TaskId task, TaskInfo* info);

/// A hook runs in the deleting task, or in the ending task itself, while the id is still valid.
using TaskDeleteHook = void (*)(TaskId task);
int taskDeleteHookAdd(TaskDeleteHook hook);
int taskDeleteHookDelete(TaskDeleteHook hook);

/// Preemption lock. It nests, lapses while its holder is blocked, and returns with the holder.
void taskLock();
void taskUnlock();
/// Lets tasks of equal priority take turns of that many ticks; 0 turns that off.
void kernelTimeSlice(int ticks);

// Interrupt level: timer routines and driver callbacks. Nothing may wait there.

/// Holds off interrupts and preemption until `intUnlock` is given the key.
[[nodiscard]] int intLock();
void intUnlock(int key);
bool intContext();
/// Has the kernel's exception task run the routine, at task level and before any other task.
int excJobAdd(Routine routine, void* argument);

/// Called, when it is set, as soon as the kernel falls far behind with such deferred work.
extern int (*workQPanicHook)();

// Semaphores

enum class SemId : std::uint32_t { none = 0 };
enum class SemState { empty, full };

SemId semBCreate(Queueing order, SemState state);
SemId semCCreate(Queueing order, int count);
/// A mutex nests, lends its holder the priority of its waiters, and keeps its holder from being deleted.
SemId semMCreate();
int semTake(SemId semaphore, int timeout);
int semGive(SemId semaphore);
/// Waiting tasks are released with `S_objLib_OBJ_DELETED`.
int semDelete(SemId semaphore);

// Message queues

enum class MsgQId : std::uint32_t { none = 0 };
enum class MsgPriority { normal, urgent };

struct MsgQInfo {
    int messages;
    int waitingTasks;
};

MsgQId msgQCreate(int maxMessages, std::size_t maxLength, Queueing order);
int msgQSend(MsgQId queue, const void* message, std::size_t length, int timeout,
             MsgPriority priority = MsgPriority::normal);
/// Returns the number of bytes stored.
int msgQReceive(MsgQId queue, void* buffer, std::size_t capacity, int timeout);
int msgQInfoGet(MsgQId queue, MsgQInfo* info);
/// Waiting tasks are released with `S_objLib_OBJ_DELETED`.
int msgQDelete(MsgQId queue);

// Events: 32 bits for each task

enum class EventWait { all, any };

int eventSend(TaskId task, std::uint32_t events);
/// Takes the wanted events and leaves the others pending. On failure `received` shows those that are there so far.
int eventReceive(std::uint32_t wanted, EventWait wait, int timeout, std::uint32_t* received);

// Timers

enum class WdId : std::uint32_t { none = 0 };

WdId wdCreate();
/// Runs the routine once, at interrupt level. Starting a running timer starts it afresh.
int wdStart(WdId timer, int ticks, Routine routine, void* argument = nullptr);
int wdCancel(WdId timer);
int wdDelete(WdId timer);

// Restart

using RebootHook = void (*)();
int rebootHookAdd(RebootHook hook);
/// Runs the hooks and restarts the controller.
[[noreturn]] void reboot();

} // namespace os
