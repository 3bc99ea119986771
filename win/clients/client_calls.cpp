// What a client does with an open handle.
#include "win/clients/handles.h"
#include "win/commands/dpa_memory.h"
#include "win/commands/postings.h"
#include "win/dispatch.h"
#include "win/lists.h"
#include "win/processes.h"

#include <utility>

namespace korva {
namespace {

using namespace win;

bool isOpen(const win_handle* handle)
{
    return handle && handle->context;
}

// Makes a command the one that the next `win_ack_nack_event` answers. A resumed command gets the
// same fields as a freshly read one, so the answer path needs no distinction.
void makePending(win_handle& handle, p2vName name, std::uint16_t node, std::uint32_t replyAddress)
{
    handle.context->name = name;
    handle.context->originatorNode = node;
    handle.originator = replyAddress;
    handle.flags |= win_handle::kCommandPending;
}

win_result hold(win_handle& handle, std::uint32_t wordA, std::uint32_t wordB)
{
    // The originator's fields outlive their command: held without one, they would bring back a requester that has
    // had its answer, or nobody.
    if (!handle.pending())
        return kBadArguments;
    auto* held = allocate<win_held_command>();
    if (!held)
        return kNoMemory;
    *held = {handle.context->name, handle.context->originatorNode, 0, handle.originator, wordA, wordB};
    // Appended at the end while `resume` takes from the front, so commands held as A, B come back
    // as A, B.
    lastLink(handle.held) = held;
    notePostingHeld(handle, held);
    // Cleared only once the record is in the list: if memory runs out, the command stays pending
    // and can still be answered. From here `win_read` accepts the next one.
    handle.flags &= ~win_handle::kCommandPending;
    return kOk;
}

win_result resume(win_handle& handle, std::uint32_t& wordA, std::uint32_t& wordB)
{
    if (!handle.held)
        return kNothingThere;
    // The handle has room for one originator; a resume now would overwrite that of the command in
    // work.
    if (handle.pending())
        return kPending;
    const HeapPtr<win_held_command> held(unlinkAt(handle.held));
    makePending(handle, held->originatorName, held->originatorNode, held->originator);
    notePostingResumed(held.get());
    wordA = held->wordA;
    wordB = held->wordB;
    return kOk;
}

} // namespace

win_result win_read(win_handle* handle, int wait, win_code* code, void** data)
{
    if (!isOpen(handle) || !code || !data)
        return kBadArguments;
    if (handle->pending())
        return kPending;

    p2vMsg received;
    // `kPoll` returns at once, a positive `wait` is the time limit, and other values wait without
    // one.
    const p2vStatus status =
        req_x(handle->context->exchange, &received, wait == kPoll ? kDoNotWait : kWait, wait > 0 ? wait : kNoTimeLimit);
    if (status != p2vStatus::ok)
        return failure(kReceiveFailed, status);
    deliverWaitingAnswers(handle->context->exchange);

    auto message = fromMessage<win_message>(received);
    const Command command = commandOf(message.code);
    if (command == Command::reportEnable) {
        message.data = nullptr;
    } else if (isAnswer(message.code)) {
        // Tested before the command branch, because an answer keeps the command bits of what it
        // answers and would otherwise make an owner's handle pending.
        win_free_dpa_memory(*handle->context, message);
    } else if (command != Command::none && handle->dca != kNoDca) {
        makePending(*handle, message.sender, message.node, message.replyAddress);
        notePostingRead(*handle, message);
    }
    *code = message.code;
    *data = message.data;
    return kOk;
}

win_result win_write(win_handle* handle, win_code code, void* data)
{
    if (!isOpen(handle))
        return kBadArguments;
    if (nodeOf(*handle).local.serviceMode != 0 && typeOf(code) != Type::system && typeOf(code) != Type::database)
        return kInServiceMode;
    return dispatch(*handle, code, data);
}

win_result win_write_ui(win_handle* handle, win_code code, void* data, win_userinfo* user)
{
    if (!isOpen(handle))
        return kBadArguments;
    const Taken oneAtATime(nodeOf(*handle).global.userSemaphore);
    const Ptr32<win_userinfo> own = std::exchange(handle->userinfo, user);
    const win_result result = win_write(handle, code, data);
    // Put back whatever the result: closing frees `userinfo`, which must then be the handle's own
    // allocation and not the caller's.
    handle->userinfo = own;
    return result;
}

// The words go in with `Hold::hold` and come out with `Hold::resume`; a failed resume leaves them
// as they were.
win_result win_ack_hold(win_handle* handle, Hold operation, std::uint32_t* wordA, std::uint32_t* wordB)
{
    if (!isOpen(handle) || !wordA || !wordB)
        return kBadArguments;
    if (operation == Hold::hold)
        return hold(*handle, *wordA, *wordB);
    return operation == Hold::resume ? resume(*handle, *wordA, *wordB) : kBadArguments;
}

int win_set_userinfo(win_handle* handle, const win_userinfo* user)
{
    if (!handle || !user)
        return -1;
    if (!handle->userinfo)
        handle->userinfo = allocate<win_userinfo>();
    if (!handle->userinfo)
        return -1;
    *handle->userinfo = *user;
    // Updates the pointer in the open record, so that a close for an ended task, which works from
    // that record, frees it too.
    rememberUserinfo(*handle);
    return 0;
}

int win_enable_logging(win_handle* handle)
{
    const win_userinfo* user = handle ? handle->userinfo.get() : nullptr;
    if (!user || (user->userName[0] == '\0' && user->portTaskName[0] == '\0'))
        return -1;
    return win_userinfo_setflags(handle, user->flags | win_userinfo::kLogCommands);
}

// Replaces the whole set of flags; to add one, pass the old ones along as `win_enable_logging`
// does.
int win_userinfo_setflags(win_handle* handle, std::uint32_t flags)
{
    if (!handle || !handle->userinfo)
        return -1;
    handle->userinfo->flags = flags;
    return static_cast<int>(flags);
}

} // namespace korva
