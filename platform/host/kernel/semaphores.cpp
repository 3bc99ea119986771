#include "platform/host/kernel/registry.h"
#include "platform/host/kernel/task.h"

#include <cerrno>

using namespace host;

namespace {

enum class Kind { binary, counting, mutex };

struct Semaphore {
    Kind kind;
    int count; ///< For a mutex, how often its holder has taken it.
    WaitQueue waiting;
};

Registry<os::SemId, Semaphore> semaphores;

os::SemId create(Kind kind, int count, os::Queueing order, const char* what)
{
    return semaphores.add(std::unique_ptr<Semaphore>(new Semaphore{kind, count, WaitQueue(what, order)}));
}

void handMutexTo(Semaphore& mutex, Task* task)
{
    mutex.waiting.setHolder(task);
    if (task) {
        mutex.count = 1;
        ++task->deletionLocks;
    }
}

int takeMutex(Semaphore& mutex, int timeout)
{
    Task* task = currentTask();
    if (!task)
        return fail(EPERM);
    if (mutex.count == 0)
        handMutexTo(mutex, task);
    else if (mutex.waiting.holder() == task)
        ++mutex.count;
    else
        return waitResult(mutex.waiting.wait(timeout), timeout);
    return os::kOk;
}

int giveMutex(Semaphore& mutex)
{
    if (!currentTask() || mutex.waiting.holder() != currentTask())
        return fail(EPERM);
    if (--mutex.count == 0) {
        handMutexTo(mutex, mutex.waiting.wakeOne());
        os::taskUnsafe();
    }
    return os::kOk;
}

} // namespace

os::SemId os::semBCreate(Queueing order, SemState state)
{
    return create(Kind::binary, state == SemState::full ? 1 : 0, order, "binary semaphore");
}

os::SemId os::semCCreate(Queueing order, int count)
{
    if (count >= 0)
        return create(Kind::counting, count, order, "counting semaphore");
    fail(EINVAL);
    return SemId::none;
}

os::SemId os::semMCreate()
{
    return create(Kind::mutex, 0, Queueing::priority, "mutex");
}

int os::semTake(SemId id, int timeout)
{
    schedulingPoint();
    Semaphore* semaphore = semaphores.find(id);
    if (!semaphore)
        return kError;
    if (semaphore->kind == Kind::mutex)
        return takeMutex(*semaphore, timeout);
    if (semaphore->count == 0)
        return waitResult(semaphore->waiting.wait(timeout), timeout);
    --semaphore->count;
    return kOk;
}

int os::semGive(SemId id)
{
    Semaphore* semaphore = semaphores.find(id);
    if (!semaphore)
        return kError;
    if (semaphore->kind == Kind::mutex)
        return giveMutex(*semaphore);
    if (!semaphore->waiting.wakeOne())
        semaphore->count = semaphore->kind == Kind::binary ? 1 : semaphore->count + 1;
    schedulingPoint();
    return kOk;
}

int os::semDelete(SemId id)
{
    if (const Semaphore* semaphore = semaphores.find(id)) {
        if (Task* holder = semaphore->waiting.holder(); holder && --holder->deletionLocks == 0)
            holder->deleters.wakeAll();
    }
    return semaphores.destroy(id);
}
