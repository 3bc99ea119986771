// Opening and closing.
#include "win/clients/handles.h"
#include "foundation/executive/directory.h"
#include "win/clients/barrier.h"
#include "win/commands/answers.h"
#include "win/commands/dpa_memory.h"
#include "win/commands/postings.h"
#include "win/events/priority_events.h"
#include "win/events/registration.h"
#include "win/lists.h"
#include "win/points/point_table.h"
#include "win/processes.h"
#include "win/win.h"

namespace korva {
namespace win {
namespace {

constexpr std::uint32_t kStartPollTicks = 10;
constexpr int kNamesToTry = 254;

/// Gives the handle an exchange under a name that no other client of the node has.
bool createExchange(win_handle& handle)
{
    const auto [global, local] = nodeOf(handle);
    const Taken names(local.handlerSemaphore);
    auto instance = static_cast<std::uint8_t>(local.clientNameCounter + 1);
    local.clientNameCounter = instance;

    for (int tried = 0; tried < kNamesToTry; ++tried) {
        const p2vName name = nameOf('A', instance++);
        Xid exchange{};
        if (attach_x(name, &exchange) == p2vStatus::ok)
            continue;
        if (create_x(name, 0, 0, &exchange) != p2vStatus::ok)
            return false;

        handle.context->exchange = exchange;
        if (systemRecord(global).nodeCount > 1)
            q_ident(name, local.node, &exchange);
        handle.replyAddress = exchange;
        return true;
    }
    return false;
}

void takeSlot(win_handle& handle, unsigned dca)
{
    const auto [global, local] = nodeOf(handle);
    const PreemptionOff undisturbed;
    win_dca_slot& slot = global.slot(dca);
    slot.exchange = handle.context->exchange;
    slot.replyAddress = handle.replyAddress;
    slot.node = local.node;
    handle.dca = static_cast<std::uint16_t>(dca);
}

void leaveSlot(const win_handle& handle)
{
    const PreemptionOff undisturbed;
    win_dca_slot& slot = nodeOf(handle).global.slot(handle.dca);
    // A successor may have opened in the meantime.
    if (slot.exchange == handle.context->exchange) {
        slot.exchange = Xid::none;
        slot.replyAddress = Xid::none;
    }
}

void discardUnreadAnswers(win_context& context)
{
    for (p2vMsg received; req_x(context.exchange, &received, kDoNotWait, 0) == p2vStatus::ok;) {
        if (const auto message = fromMessage<win_message>(received); isAnswer(message.code))
            discardAnswer(&context, message);
    }
}

/// Undoes all that makes the handle known to others.
win_result detach(win_handle& handle)
{
    win_local_block& local = nodeOf(handle).local;
    abandonPostings(*handle.context);
    if (handle.dca != kNoDca) {
        leaveSlot(handle);
        withdrawCommands(handle);
        // Each of its commands has had its answer now: even if the close fails further on, none may come back.
        freeIf(handle.held, [](const win_held_command&) { return true; });
        handle.flags = handle.flags & ~win_handle::kCommandPending;
    }
    discardUnreadAnswers(*handle.context);
    // Handlers are known by the exchange's id, so they go while that cannot be anyone else's.
    removePriorityHandlers(local, handle.replyAddress);

    const Taken lists(local.handlerSemaphore);
    const p2vStatus status = delete_x(handle.context->exchange);
    if (status != p2vStatus::ok && status != p2vStatus::unavailable && status != p2vStatus::timeout)
        return failure(kDeleteFailed, status);
    if (local.clientNameCounter > 0)
        --local.clientNameCounter;
    removeHandlers(local, handle.replyAddress);
    return kOk;
}

/// A handle as WIN knows it. The opener's own copy may go with its task, or hold anything once the task has ended, so
/// a handle whose task ends without closing it is closed from this: an owner's, and a requester's, which may have
/// left what it sent on its stack.
struct OpenOwner {
    os::TaskId task; ///< None once a close waits for answers from other partitions: whoever closes may then be another.
    Ptr32<win_context> context;
    Xid replyAddress;
    std::uint16_t dca;
    Ptr32<OpenOwner> next;
    Ptr32<win_userinfo> userinfo;
};

/// Used with preemption off.
Ptr32<OpenOwner> openOwners;

bool isKnown(const OpenOwner& owner, const win_handle& handle)
{
    return owner.context == handle.context && owner.dca == handle.dca && owner.replyAddress == handle.replyAddress;
}

void closeForEndedTask(os::TaskId task);

[[nodiscard]] bool rememberOwner(const win_handle& handle)
{
    auto* owner = allocate<OpenOwner>();
    if (!owner)
        return false;
    *owner = {os::taskIdSelf(), handle.context, handle.replyAddress, handle.dca};
    const PreemptionOff undisturbed;
    static const bool hooked = os::taskDeleteHookAdd(closeForEndedTask) == 0;
    if (!hooked) {
        korva::free(owner);
        return false;
    }
    insertAt(openOwners, owner);
    return true;
}

Ptr32<OpenOwner>& linkTo(const win_handle& handle)
{
    return findLink(openOwners, [&](const OpenOwner& owner) { return isKnown(owner, handle); });
}

/// False for a handle that WIN has closed already, because its task ended.
bool isStillOpen(const win_handle& handle)
{
    const PreemptionOff undisturbed;
    return linkTo(handle) != nullptr;
}

void forgetOwner(const win_handle& handle)
{
    const PreemptionOff undisturbed;
    korva::free(unlinkAt(linkTo(handle)));
}

void release(win_handle& handle)
{
    freeIf(handle.held, [](const win_held_command&) { return true; });
    korva::free(handle.context);
    korva::free(handle.userinfo);
    handle = {.reserved = handle.reserved};
}

/// What `win_close` does, for a handle whose task ends without it: every command that an owner took is answered, and
/// its points are free for a successor; the answers to a requester are dropped, and nothing is written back into what
/// it sent.
void closeForEndedTask(os::TaskId task)
{
    for (;;) {
        HeapPtr<OpenOwner> owner;
        {
            const PreemptionOff undisturbed;
            Ptr32<OpenOwner>& link = findLink(openOwners, [task](const OpenOwner& open) { return open.task == task; });
            // A requester's answers from other partitions are read back only by whoever goes on to close it.
            if (link && link->dca == kNoDca && link->context->copies) {
                abandonPostings(*link->context, Abandon::ownData);
                link->task = os::TaskId::none;
                continue;
            }
            owner.reset(unlinkAt(link));
        }
        if (!owner)
            return;
        win_handle handle{.replyAddress = owner->replyAddress,
                          .dca = owner->dca,
                          .context = owner->context,
                          .userinfo = owner->userinfo};
        freeHeldRecords(handle.context->exchange);
        // Answers that are still to come from other partitions need the context; it stays theirs.
        const bool answersToCome = handle.context->copies != nullptr;
        if (detach(handle) == kOk && !answersToCome) {
            noteClosed(nodeOf(handle));
            release(handle);
        }
    }
}

win_result join(win_handle& handle, Kind kind, unsigned dca)
{
    const Node node = nodeOf(handle);
    if (const win_result result = passFirstOpen(node); result != kOk)
        return result;
    if (kind == Kind::dca)
        takeSlot(handle, dca);
    if (!rememberOwner(handle))
        return kNoMemory;
    if (kind == Kind::dpa)
        return awaitDefinitions(node);
    return kind == Kind::dca ? awaitDpas(node, dca) : kOk;
}

} // namespace

bool handOver(const win_handle& handle)
{
    const PreemptionOff undisturbed;
    OpenOwner* open = linkTo(handle);
    if (open)
        open->task = os::TaskId::none;
    return open != nullptr;
}

void rememberUserinfo(const win_handle& handle)
{
    const PreemptionOff undisturbed;
    if (OpenOwner* open = linkTo(handle))
        open->userinfo = handle.userinfo;
}

} // namespace win

win_result win_open(win_handle* handle, win::Kind kind, unsigned dca)
{
    using namespace win;
    if (!handle)
        return kBadArguments;
    *handle = {.reserved = handle->reserved, .dca = kNoDca};
    if (kind != Kind::dca && kind != Kind::dpa && kind != Kind::other)
        return kBadKind;
    const Node node = awaitNode(kStartPollTicks);
    if (kind == Kind::dca && dca >= node.global.dcas().size())
        return kNoSuchDca;

    handle->context = makeOnHeap<win_context>(&node.global, &node.local, nullptr, ownName()).release();
    if (!handle->context)
        return kNoMemory;
    handle->task = globalPid(node);

    const bool created = createExchange(*handle);
    const win_result result = created ? join(*handle, kind, dca) : kNoExchange;
    if (result != kOk && created) {
        forgetOwner(*handle);
        detach(*handle);
    }
    if (result != kOk)
        release(*handle);
    return result;
}

win_result win_close(win_handle* handle)
{
    using namespace win;
    if (!handle || !handle->context)
        return kBadArguments;
    if (!isStillOpen(*handle))
        return kBadArguments;
    if (handle->context->copies) {
        handOver(*handle);
        return kPending;
    }
    if (const win_result result = detach(*handle); result != kOk)
        return result;
    forgetOwner(*handle);
    noteClosed(nodeOf(*handle));
    release(*handle);
    return kOk;
}

} // namespace korva
