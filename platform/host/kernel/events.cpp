/*
 * Lets a task wait for bits in its own event word, which eventSend sets. The waiting task leaves
 * its Wish as the parcel of the wait, and the sender wakes it only once the bits gathered so far
 * grant that wish.
 */
#include "platform/host/kernel/task.h"

#include <cerrno>

using namespace host;

namespace {

struct Wish {
    std::uint32_t wanted;
    os::EventWait wait;

    [[nodiscard]] bool grantedBy(std::uint32_t events) const
    {
        return wait == os::EventWait::any ? (events & wanted) != 0 : (events & wanted) == wanted;
    }
};

} // namespace

int os::eventSend(TaskId id, std::uint32_t events)
{
    Task* task = findTask(id);
    if (!task)
        return kError;
    task->events |= events;
    if (task->eventWait.next() && static_cast<const Wish*>(task->parcel)->grantedBy(task->events))
        task->eventWait.wakeOne();
    schedulingPoint();
    return kOk;
}

int os::eventReceive(std::uint32_t wanted, EventWait wait, int timeout, std::uint32_t* received)
{
    schedulingPoint();
    Task* task = currentTask();
    if (!task || wanted == 0)
        return fail(EINVAL);

    Wish wish{wanted, wait};
    if (!wish.grantedBy(task->events))
        task->eventWait.wait(timeout, &wish);
    if (received)
        *received = task->events & wanted;
    if (!wish.grantedBy(task->events))
        return fail(timeout == kNoWait ? S_eventLib_NOT_ALL_EVENTS : S_eventLib_TIMEOUT);
    // Taken only on success: bits that arrived before a timeout are reported, but stay set for the
    // next call.
    task->events &= ~wanted;
    return kOk;
}
