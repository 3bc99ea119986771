/*
 * Passes messages between tasks and stores them only when no receiver waits. A task that has to
 * wait leaves its Request or Offer, which lies on its own stack, as the parcel of the wait, and
 * whoever ends the wait copies the message through it. Receivers therefore wait only while the
 * queue is empty, and senders only while it is full.
 */
#include "os/io.h"
#include "os/show.h"
#include "platform/host/kernel/registry.h"
#include "platform/host/kernel/task.h"

#include <algorithm>
#include <cerrno>
#include <deque>

using namespace host;

namespace {

using Bytes = std::span<const std::uint8_t>;

// What a waiting task leaves with the queue. Messages change hands when a wait is ended, so that none is overtaken.
struct Offer {
    Bytes message;
    os::MsgPriority priority;
};

struct Request {
    std::span<std::uint8_t> buffer;
    int length;

    void fill(Bytes message)
    {
        // A message longer than the buffer is cut and the rest is lost: 10 bytes into a buffer of
        // 4 give a length of 4.
        length = static_cast<int>(std::min(message.size(), buffer.size()));
        std::copy_n(message.begin(), length, buffer.begin());
    }
};

struct MessageQueue {
    MessageQueue(std::size_t messageCount, std::size_t length, os::Queueing order)
        : maxMessages(messageCount), maxLength(length), receivers("message", order), senders("room in a queue", order)
    {
    }

    void store(const Offer& offer)
    {
        // Urgent messages overtake each other too: of two sent in a row, the second is received
        // first.
        messages.emplace(offer.priority == os::MsgPriority::urgent ? messages.begin() : messages.end(),
                         offer.message.begin(), offer.message.end());
    }

    std::size_t maxMessages;
    std::size_t maxLength;
    std::deque<std::vector<std::uint8_t>> messages;
    WaitQueue receivers;
    WaitQueue senders;
};

Registry<os::MsgQId, MessageQueue> queues;

std::string details(const MessageQueue& queue)
{
    std::string text;
    for (const Task* task : queue.receivers.tasks())
        text += "  receiver " + task->name + "\n";
    for (const Task* task : queue.senders.tasks())
        text += "  sender " + task->name + "\n";
    for (const auto& message : queue.messages) {
        text += "  message";
        for (std::size_t i = 0; i < message.size(); ++i) {
            char digits[4];
            // A space before every fourth byte forms groups, so the bytes 1 to 5 appear as
            // 01020304 05. The buffer just holds the space, two digits and the final zero.
            std::snprintf(digits, sizeof digits, i % 4 == 0 ? " %02x" : "%02x", message[i]);
            text += digits;
        }
        text += "\n";
    }
    return text;
}

} // namespace

os::MsgQId os::msgQCreate(int maxMessages, std::size_t maxLength, Queueing order)
{
    // Checked before the conversion to an unsigned size, in which -1 would become an enormous
    // capacity.
    if (maxMessages > 0)
        return queues.add(std::make_unique<MessageQueue>(maxMessages, maxLength, order));
    fail(EINVAL);
    return MsgQId::none;
}

int os::msgQSend(MsgQId id, const void* message, std::size_t length, int timeout, MsgPriority priority)
{
    MessageQueue* queue = queues.find(id);
    if (!queue)
        return kError;
    if (length > queue->maxLength)
        return fail(S_msgQLib_INVALID_MSG_LENGTH);

    // Refers to the caller's bytes without copying them. They stay valid during a wait, because
    // the caller is held in this call.
    Offer offer{{static_cast<const std::uint8_t*>(message), length}, priority};
    int result = kOk;
    // The request has to be filled before the scheduling point below lets the receiver run and
    // leave the call that holds it.
    if (const Task* receiver = queue->receivers.wakeOne())
        static_cast<Request*>(receiver->parcel)->fill(offer.message);
    else if (queue->messages.size() < queue->maxMessages)
        queue->store(offer);
    else
        result = waitResult(queue->senders.wait(timeout, &offer), timeout);
    schedulingPoint();
    return result;
}

int os::msgQReceive(MsgQId id, void* buffer, std::size_t capacity, int timeout)
{
    // Other tasks may run here and delete the queue, so it is looked up only afterwards.
    schedulingPoint();
    MessageQueue* queue = queues.find(id);
    if (!queue)
        return kError;

    Request request{{static_cast<std::uint8_t*>(buffer), capacity}, 0};
    // The sender has filled the request by the time the wait succeeds. The queue is not touched
    // after the wait, since it may have been deleted meanwhile.
    if (queue->messages.empty())
        return waitResult(queue->receivers.wait(timeout, &request), timeout) == kOk ? request.length : kError;

    request.fill(queue->messages.front());
    queue->messages.pop_front();
    // The place just freed goes straight to a waiting sender, so no later send can slip in before
    // it. Its offer is copied before reschedule lets it run.
    if (const Task* sender = queue->senders.wakeOne()) {
        queue->store(*static_cast<const Offer*>(sender->parcel));
        reschedule();
    }
    return request.length;
}

int os::msgQInfoGet(MsgQId id, MsgQInfo* info)
{
    schedulingPoint();
    const MessageQueue* queue = queues.find(id);
    if (!queue)
        return kError;
    *info = {static_cast<int>(queue->messages.size()),
             static_cast<int>(queue->receivers.tasks().size() + queue->senders.tasks().size())};
    return kOk;
}

int os::msgQDelete(MsgQId id)
{
    return queues.destroy(id);
}

int os::msgQShow(MsgQId id, int level)
{
    const MessageQueue* queue = queues.find(id);
    if (!queue)
        return kError;
    // The string that details returns lives until the end of this statement, so its characters are
    // still there when printf reads them.
    printf("Message queue 0x%08x: %zu of %zu messages of up to %zu bytes\n%s", static_cast<unsigned>(id),
           queue->messages.size(), queue->maxMessages, queue->maxLength, level > 0 ? details(*queue).c_str() : "");
    return kOk;
}
