#include "platform/host/kernel/address_space.h"
#include "platform/host/kernel/registry.h"
#include "platform/host/kernel/task.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace host {
namespace {

/// Frames are far larger here than on the controller, and the host's libraries run on these stacks too.
constexpr std::size_t kMinimumStack = 512 * 1024;
constexpr int kLeastUrgent = 255;

Registry<os::TaskId, Task> tasks;
std::vector<os::TaskDeleteHook> deleteHooks;

bool validPriority(int priority)
{
    return priority >= 0 && priority <= kLeastUrgent;
}

void runTask()
{
    buryRetiredTask();
    currentTask()->body();
    os::taskDelete(os::TaskId::none);
}

os::TaskId createTask(const char* name, int priority, std::size_t stackSize, std::function<void()> body)
{
    const bool acceptable = validPriority(priority) && stackSize < kArenaSize;
    const auto stack = acceptable ? allocateStack(std::max(stackSize, kMinimumStack)) : std::span<std::uint8_t>();
    if (stack.empty()) {
        fail(acceptable ? ENOMEM : EINVAL);
        return os::TaskId::none;
    }

    static int unnamedTasks = 0;
    const os::TaskId id = tasks.add(std::make_unique<Task>(stack, runTask));
    Task& task = *tasks.find(id);
    task.id = id;
    task.name = name ? name : "t" + std::to_string(++unnamedTasks);
    task.body = std::move(body);
    task.priority = task.ownPriority = priority;
    makeReady(task);
    schedulingPoint();
    return id;
}

/// Null when the task has ended in the meantime.
Task* awaitDeletable(os::TaskId id)
{
    Task* task = findTask(id);
    while (task && task != currentTask() && (task->deletionLocks > 0 || task->ending)) {
        task->deleters.wait(os::kWaitForever);
        task = findTask(id);
    }
    return task;
}

/// Whatever the task leaves behind may call the kernel as it goes, so this comes while the task still exists.
void runDeletionWork(Task& task)
{
    for (const os::TaskDeleteHook hook : std::vector(deleteHooks))
        hook(task.id);
    task.body = nullptr;
}

bool isDelayed(const Task& task)
{
    return task.waitingIn == &task.delay;
}

} // namespace

Task::~Task()
{
    while (!held.empty())
        held.back()->setHolder(nullptr);
    makeUnready(*this);
    freeStack(stack);
}

os::TaskId spawn(const std::string& name, int priority, std::function<void()> body)
{
    return createTask(name.c_str(), priority, 0, std::move(body));
}

Task* findTask(os::TaskId id)
{
    return id == os::TaskId::none && currentTask() ? currentTask() : tasks.find(id);
}

const char* stateText(const Task& task)
{
    if (!task.waitingIn)
        return task.suspended ? "SUSPEND" : "READY";
    if (isDelayed(task))
        return task.suspended ? "DELAY+S" : "DELAY";
    if (task.timeout.running())
        return task.suspended ? "PEND+S+T" : "PEND+T";
    return task.suspended ? "PEND+S" : "PEND";
}

std::vector<TaskReport> reportTasks()
{
    std::vector<TaskReport> reports;
    for (const auto& [id, task] : tasks.all()) {
        const bool pended = task->waitingIn && !isDelayed(*task);
        reports.push_back({id, task->name, task->priority, stateText(*task), task->error,
                           pended ? task->waitingIn->what() : "", task->timeout.ticksLeft(),
                           static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(task->stack.data())),
                           static_cast<std::uint32_t>(task->stack.size()), task->processorTime});
    }
    std::ranges::sort(reports, {}, &TaskReport::id);
    return reports;
}

} // namespace host

using namespace host;

os::TaskId os::taskSpawn(const char* name, int priority, std::size_t stackSize, Routine entry, void* argument)
{
    return createTask(name, priority, stackSize, [entry, argument] { entry(argument); });
}

int os::taskDelete(TaskId id)
{
    Task* const caller = currentTask();
    Task* const task = caller ? awaitDeletable(id) : nullptr;
    if (!task || std::exchange(task->ending, true))
        return fail(S_objLib_OBJ_ID_ERROR);

    if (task == caller) {
        runDeletionWork(*task);
        retire(tasks.take(task->id));
    }
    task->suspended = true;
    makeUnready(*task);
    abandonWait(*task);
    taskSafe();
    runDeletionWork(*task);
    tasks.take(id);
    taskUnsafe();
    return kOk;
}

void os::taskSafe()
{
    if (Task* task = currentTask())
        ++task->deletionLocks;
}

void os::taskUnsafe()
{
    Task* task = currentTask();
    if (task && task->deletionLocks > 0 && --task->deletionLocks == 0)
        task->deleters.wakeAll();
    schedulingPoint();
}

int os::taskSuspend(TaskId id)
{
    Task* task = findTask(id);
    if (!task)
        return kError;
    task->suspended = true;
    makeUnready(*task);
    reschedule();
    return kOk;
}

int os::taskResume(TaskId id)
{
    Task* task = findTask(id);
    if (!task)
        return kError;
    if (!task->ending && std::exchange(task->suspended, false))
        makeReady(*task);
    schedulingPoint();
    return kOk;
}

int os::taskDelay(int ticks)
{
    Task* task = currentTask();
    if (!task)
        return fail(EPERM);
    if (ticks == 0) {
        makeUnready(*task);
        makeReady(*task);
        schedulingPoint();
    }
    task->delay.wait(ticks);
    return kOk;
}

int os::taskPrioritySet(TaskId id, int priority)
{
    Task* task = findTask(id);
    if (!task)
        return kError;
    if (!validPriority(priority))
        return fail(EINVAL);
    task->ownPriority = priority;
    refreshPriority(*task);
    schedulingPoint();
    return kOk;
}

int os::taskPriorityGet(TaskId id, int* priority)
{
    TaskInfo info{};
    if (taskInfoGet(id, &info) != kOk)
        return kError;
    *priority = info.priority;
    return kOk;
}

os::TaskId os::taskIdSelf()
{
    return currentTask() ? currentTask()->id : TaskId::none;
}

int os::taskIdVerify(TaskId id)
{
    schedulingPoint();
    return findTask(id) ? kOk : kError;
}

bool os::taskIsSuspended(TaskId id)
{
    TaskInfo info{};
    return taskInfoGet(id, &info) == kOk && info.suspended;
}

const char* os::taskName(TaskId id)
{
    const Task* task = findTask(id);
    return task ? task->name.c_str() : nullptr;
}

os::TaskId os::taskNameToId(const char* name)
{
    schedulingPoint();
    TaskId oldest = TaskId::none;
    for (const auto& [id, task] : tasks.all()) {
        if (task->name == name && (oldest == TaskId::none || id < oldest))
            oldest = id;
    }
    return oldest;
}

int os::taskInfoGet(TaskId id, TaskInfo* info)
{
    schedulingPoint();
    const Task* task = findTask(id);
    if (!task)
        return kError;
    const bool delayed = isDelayed(*task);
    *info = {{}, task->priority, task->suspended, delayed, task->waitingIn && !delayed, stateText(*task)};
    task->name.copy(info->name, sizeof info->name - 1);
    return kOk;
}

int os::taskDeleteHookAdd(TaskDeleteHook hook)
{
    deleteHooks.push_back(hook);
    return kOk;
}

int os::taskDeleteHookDelete(TaskDeleteHook hook)
{
    return std::erase(deleteHooks, hook) > 0 ? kOk : fail(ENOENT);
}
