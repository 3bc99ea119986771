/*
 * Builds exchanges from kernel message queues, each paired with a record in `xchList` that holds
 * its name, partition and flags. Sends and receives turn the id into a queue under a brief
 * interrupt lock and then call the kernel outside that lock, since the call may block. The send
 * and jam calls all end in `post` and differ in time-out and priority; `liber_x` and the logging
 * wrappers build on the public calls. Creating, attaching and deleting keep preemption off, so
 * that other tasks see the list, the directory and the queue change as one.
 */
#include "foundation/executive/exchange.h"

#include "foundation/executive/partition.h"
#include "foundation/executive/records.h"
#include "foundation/support/output.h"
#include "foundation/upcalls.h"

namespace korva {

using namespace executive;

ExchangeList executive::xchList;

namespace {

constexpr int kDefaultDepth = 4096;
constexpr std::uint32_t kSendRetryTicks = 25;

/// `none`, which the kernel refuses, when the exchange is gone.
os::MsgQId queueOf(Xid xid)
{
    // Covers just the lookup. The exchange may be deleted before the caller uses the queue id; the
    // kernel then refuses the id, and the callers report that as a failure.
    const InterruptsOff stable;
    const p2vXch* exchange = xchList.find(xid);
    return exchange ? exchange->queue : os::MsgQId::none;
}

p2vStatus post(Xid xid, const p2vMsg& message, int timeout, os::MsgPriority priority)
{
    // `queueOf` answers with a queue or `none` and gives no reason, so the null id has to be told
    // from a stale one here.
    if (xid == Xid::none)
        return p2vStatus::badId;
    if (os::msgQSend(queueOf(xid), &message, sizeof message, timeout, priority) == os::kOk)
        return p2vStatus::ok;
    switch (os::errnoGet()) {
    case os::S_msgQLib_INVALID_MSG_LENGTH:
        return p2vStatus::badLength;
    // This is a full queue met with `kNoWait`. A time limit that runs out has a different errno
    // and ends in the default case.
    case os::S_objLib_OBJ_UNAVAILABLE:
        return p2vStatus::exchangeFull;
    default:
        return p2vStatus::failed;
    }
}

// An interrupt routine must not block, so there a full queue gives `exchangeFull` at once, while a
// task waits for room.
int patience()
{
    return os::intContext() ? os::kNoWait : os::kWaitForever;
}

} // namespace

p2vStatus create_x(p2vName name, std::uint32_t flags, int depth, Xid* xid)
{
    *xid = Xid::none;
    // A limited exchange has room for at least one message: a `depth` of 0 or -3 becomes 1, and
    // the record keeps that corrected value.
    const int capacity = flags & kExchangeLimited ? std::max(depth, 1) : kDefaultDepth;
    const os::MsgQId queue = os::msgQCreate(capacity, sizeof(p2vMsg),
                                            flags & kExchangeByPriority ? os::Queueing::priority : os::Queueing::fifo);
    if (queue == os::MsgQId::none)
        return p2vStatus::failed;

    // The queue was made before this point, so no record enters the list without one. Preemption
    // stays off until the return, which hides a half-made exchange from other tasks.
    const PreemptionOff stable;
    p2vXch* exchange = xchList.add({{}, flags, capacity, queue}, name, nodeId_p());
    // A record that the directory does not take leaves the list again. Clearing the pointer then
    // leads to the same exit as a failed `add`, where the queue is deleted too.
    if (exchange && !enterInDirectory(*exchange)) {
        xchList.remove(*exchange);
        exchange = nullptr;
    }
    if (!exchange) {
        os::msgQDelete(queue);
        return p2vStatus::failed;
    }
    *xid = ExchangeList::idOf(*exchange);
    return p2vStatus::ok;
}

p2vStatus attach_x(p2vName name, Xid* xid, int* waitingTasks, int* queuedMessages)
{
    *xid = Xid::none;
    const PreemptionOff stable;
    // Called from partition 2, `TMRX` is sought in partition 0 but `ABCD` in partition 2.
    const p2vXch* exchange = xchList.findNewest(name, isGlobalExchangeName(name) ? 0 : nodeId_p());
    os::MsgQInfo queue{};
    if (!exchange || os::msgQInfoGet(exchange->queue, &queue) != os::kOk)
        return p2vStatus::failed;
    *xid = ExchangeList::idOf(*exchange);
    setOutput(waitingTasks, queue.waitingTasks);
    setOutput(queuedMessages, queue.messages);
    return p2vStatus::ok;
}

p2vStatus delete_x(Xid xid)
{
    if (xid == Xid::none)
        return p2vStatus::badId;
    const PreemptionOff stable;
    p2vXch* exchange = xchList.find(xid);
    if (!exchange)
        return p2vStatus::failed;
    // Copied because the record must not be read after `remove`. The queue itself goes last, when
    // neither the directory nor the list leads to it any more.
    const os::MsgQId queue = exchange->queue;
    removeFromDirectory(*exchange);
    xchList.remove(*exchange);
    return os::msgQDelete(queue) == os::kOk ? p2vStatus::ok : p2vStatus::failed;
}

p2vStatus send_x(Xid xid, const p2vMsg& message)
{
    return post(xid, message, patience(), os::MsgPriority::normal);
}

p2vStatus send_x_timeout(Xid xid, const p2vMsg& message, int timeout)
{
    return post(xid, message, timeout, os::MsgPriority::normal);
}

p2vStatus jam_x(Xid xid, const p2vMsg& message)
{
    return jam_x_timeout(xid, message, patience());
}

p2vStatus jam_x_timeout(Xid xid, const p2vMsg& message, int timeout)
{
    return post(xid, message, timeout, os::MsgPriority::urgent);
}

p2vStatus liber_x(Xid xid, const p2vMsg& message, int count, int* sent, int* waitingTasks)
{
    if (xid == Xid::none)
        return p2vStatus::badId;
    // Holds off other tasks between the count and the sends, so that the number of copies fits the
    // tasks that were counted.
    const PreemptionOff sameWaiters;
    os::MsgQInfo queue{};
    if (os::msgQInfoGet(queueOf(xid), &queue) != os::kOk)
        return p2vStatus::failed;
    // With `count` 0 and three waiting tasks this is 3. With no waiting task, or a negative
    // `count`, nothing is sent and the result is still `ok`.
    const int copies = count != 0 ? count : queue.waitingTasks;
    if (copies <= 0)
        return p2vStatus::ok;

    for (int copy = 0; copy < copies; ++copy) {
        if (const p2vStatus status = send_x(xid, message); status != p2vStatus::ok)
            return status;
    }
    setOutput(sent, copies);
    setOutput(waitingTasks, queue.waitingTasks);
    return p2vStatus::ok;
}

p2vStatus req_x(Xid xid, p2vMsg* message, std::uint32_t flags, std::uint32_t timeout)
{
    if (xid == Xid::none)
        return p2vStatus::badId;
    const int ticks = flags & kDoNotWait ? os::kNoWait : kernelTimeout(timeout);
    // On success the kernel returns the number of bytes received, so the test is against `kError`
    // and not for `kOk`.
    if (os::msgQReceive(queueOf(xid), message, sizeof *message, ticks) != os::kError)
        return p2vStatus::ok;
    switch (os::errnoGet()) {
    case os::S_objLib_OBJ_UNAVAILABLE:
        return p2vStatus::unavailable;
    case os::S_objLib_OBJ_TIMEOUT:
        return p2vStatus::timeout;
    default:
        return p2vStatus::failed;
    }
}

int p2vXchValidate(Xid xid)
{
    return queueOf(xid) != os::MsgQId::none ? 0 : -1;
}

int p2vXchNameValidate(const char* text, Xid* xid)
{
    const PreemptionOff stable;
    for (const p2vXch* exchange : xchList.all()) {
        // The null test comes first because the comparison would read through the pointer; a null
        // text thus matches nothing.
        if (text && fieldText(exchange->text) == text) {
            *xid = ExchangeList::idOf(*exchange);
            return 0;
        }
    }
    return -1;
}

p2vName exchangeName(Xid xid)
{
    const PreemptionOff stable;
    const p2vXch* exchange = xchList.find(xid);
    return exchange ? exchange->name : p2vName{};
}

int p2vXchNumMsgs(Xid xid)
{
    os::MsgQInfo queue{};
    return os::msgQInfoGet(queueOf(xid), &queue) == os::kOk ? queue.messages : -1;
}

const char* getMsgGXName_p(p2vName name, int partition)
{
    return xchList.textOfNewest(name, partition);
}

const char* getMsgXName_p(p2vName name)
{
    return getMsgGXName_p(name, nodeId_p());
}

p2vStatus J674_Req_X(const char* name, Xid xid, p2vMsg* message, bool wait)
{
    const p2vStatus status = req_x(xid, message, wait ? kWait : kDoNotWait, kNoTimeLimit);
    if (status == p2vStatus::badId) {
        velmoris_logger("F120a: %s: Error %d attempting to rx message", name, number(status));
        velmoris_logger("F120b: %s: Process Suspending...", name);
        // `none` means the caller itself, so once suspended it gets its `badId` only after being
        // resumed.
        suspend_p(Pid::none);
    } else if (status == p2vStatus::failed) {
        velmoris_logger("E120: %s Error attempting to rx message. Exchange deleted.", name);
    }
    return status;
}

p2vStatus J674_Send_X(const char*, Xid xid, const p2vMsg& message)
{
    // The pause is the loop's step, so the first attempt is immediate and a retry follows 25 ticks
    // after the refusal.
    for (;; pause_p(kSendRetryTicks)) {
        const p2vStatus status = send_x(xid, message);
        if (status == p2vStatus::exchangeFull)
            velmoris_logger("E130: send_x failed. No buffers status=%d", number(status));
        else if (status != p2vStatus::badLength)
            return status;
    }
}

} // namespace korva
