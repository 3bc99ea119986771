#include "win/commands/postings.h"

#include "foundation/executive/directory.h"
#include "foundation/executive/events.h"
#include "foundation/support/guards.h"
#include "win/commands/dpa_memory.h"
#include "win/lists.h"
#include "win/processes.h"

#include <utility>

namespace korva::win {
namespace {

/// What an exchange without a limit of its own holds.
constexpr int kClientExchangeDepth = 4096;

/// Of all nodes, the oldest first. Used with preemption off.
Ptr32<Posting> postings;

template <typename Predicate>
Posting* findPosting(Predicate matches)
{
    const PreemptionOff undisturbed;
    return findLink(postings, matches);
}

/// That of a command that did not come through WIN is in no list, and is its maker's.
void forget(Posting& posting)
{
    const PreemptionOff undisturbed;
    freeEntries(posting.sent);
    korva::free(unlinkAt(findLink(postings, [&](const Posting& other) { return &other == &posting; })));
}

win_result signalAnswer(const win_message& command, bool remote, win_code answer)
{
    const Pid requester{command.replyAddress.value()};
    const std::uint32_t event = isAck(answer) ? kConfigAckEvent : kConfigNackEvent;
    if (remote)
        return ev_send(requester, event) == p2vStatus::ok ? kOk : kSignalFailed;
    const p2vStatus status = signal_v(requester, event);
    return status == p2vStatus::ok ? kOk : failure(kSignalFailed, status);
}

/// Whether the answer is kept, to go into the requester's exchange once the requester has made room by reading.
/// Neither the owner nor the other requesters wait for a requester that does not read, and none of its answers is
/// lost. A command that did not come through WIN has no posting to keep its answer in. The requester's context, in
/// the heap of all partitions, names its exchange also for an owner in another partition.
bool keepForRoom(Posting& posting, const win_message& message)
{
    if (!posting.requester || p2vXchNumMsgs(posting.requester->exchange) < kClientExchangeDepth)
        return false;
    posting.state = Posting::State::answered;
    posting.answer = message;
    freeEntries(posting.sent);
    return true;
}

win_result sendAnswer(Posting& posting, bool remote, win_code answer, void* data, std::uint16_t answeringDca)
{
    const Xid requester{posting.command.replyAddress.value()};
    const win_message message{.code = answer, .data = data, .node = answeringDca};
    p2vStatus status = p2vStatus::failed;
    if (!posting.abandoned && keepForRoom(posting, message))
        return kOk;
    if (!posting.abandoned)
        status = remote ? q_send(requester, toMessage(message)) : send_x(requester, toMessage(message));
    if (status == p2vStatus::ok)
        return kOk;
    if (posting.requester || posting.abandoned)
        discardAnswer(posting.requester, message);
    return failure(kSendFailed, status);
}

win_result endPosting(Node node, Posting& posting, win_code answer, void* data, std::uint16_t answeringDca)
{
    const PreemptionOff undisturbed;
    const bool remote = posting.command.node != node.local.node;
    // A requester that has closed gets nothing back, and may have freed what it sent.
    if (!posting.abandoned)
        relinkEntries(posting.command.code, posting.sent);
    const win_result result = isConfigRequest(answer) ? signalAnswer(posting.command, remote, answer)
                                                      : sendAnswer(posting, remote, answer, data, answeringDca);
    if (posting.state != Posting::State::answered)
        forget(posting);
    return result;
}

} // namespace

bool hasNoRoomForAnswers(const win_handle& requester)
{
    return p2vXchNumMsgs(requester.context->exchange) >= kClientExchangeDepth;
}

std::optional<Route> routeTo(Node node, unsigned dca)
{
    const PreemptionOff undisturbed;
    const win_dca_slot& slot = node.global.slot(dca);
    if (slot.exchange == Xid::none)
        return std::nullopt;
    return Route{dca, slot.exchange, slot.node != node.local.node};
}

p2vStatus post(const win_handle& requester, const Route& route, win_code code, void* data, std::uint32_t replyAddress)
{
    const auto [global, local] = nodeOf(requester);
    const win_message command{{}, code, replyAddress, data, local.node, ownName()};
    auto posting = makeOnHeap<Posting>(command, route.dca, route.exchange, requester.context.get());
    if (!posting || !recordEntries(code, data, posting->sent))
        return kNoMemoryToPost;
    // A posting that is never sent takes its copies with it.
    const Finally unsent([&] {
        if (posting)
            freeEntries(posting->sent);
    });

    // Neither may the owner close before the command is sent, nor read it before it is on the list.
    const PreemptionOff undisturbed;
    if (p2vXchNumMsgs(route.exchange) >= kClientExchangeDepth ||
        (!isConfigRequest(code) && hasNoRoomForAnswers(requester)))
        return p2vStatus::exchangeFull;
    const win_dca_slot& slot = global.slot(route.dca);
    if (slot.exchange != route.exchange || route.remote != (slot.node != local.node))
        return kOwnerNotOpen;
    const p2vStatus status =
        route.remote ? q_send(slot.replyAddress, toMessage(command)) : send_x(slot.exchange, toMessage(command));
    if (status == p2vStatus::ok)
        lastLink(postings) = posting.release();
    return status;
}

p2vStatus postCommand(const win_handle& requester, unsigned dca, win_code code, void* data)
{
    const auto route = routeTo(nodeOf(requester), dca);
    if (!route)
        return kOwnerNotOpen;
    if (!route->remote)
        return post(requester, *route, code, data, number(requester.context->exchange.value()));

    if (win_dpa_memory_handler(requester, &data, code, dca) != 0)
        return kNoMemoryToPost;
    const p2vStatus status = post(requester, *route, code, data, number(requester.replyAddress.value()));
    if (status != p2vStatus::ok)
        discardCopy(*requester.context, data);
    return status;
}

win_result refuseCommand(const win_handle& requester, win_code code, void* data)
{
    // Only the caller could make room, so waiting would be for ever.
    const win_message refusal{.code = nack(code), .data = data, .node = kNoDca};
    const p2vStatus status = send_x_timeout(requester.context->exchange, toMessage(refusal), os::kNoWait);
    return status == p2vStatus::ok ? kOk : failure(kSendFailed, status);
}

void notePostingRead(const win_handle& owner, const win_message& command)
{
    Posting* posting = findPosting([&](const Posting& other) {
        return other.state == Posting::State::queued && other.owner == owner.context->exchange &&
               other.command.replyAddress == command.replyAddress && other.command.code == command.code &&
               other.command.data == command.data;
    });
    if (posting)
        posting->state = Posting::State::pending;
}

void notePostingHeld(const win_handle& owner, const win_held_command* as)
{
    if (Posting* posting = pendingPosting(owner)) {
        posting->state = Posting::State::held;
        posting->heldAs = as;
    }
}

void notePostingResumed(const win_held_command* heldAs)
{
    if (Posting* posting = findPosting([=](const Posting& other) { return other.heldAs == heldAs; })) {
        posting->state = Posting::State::pending;
        posting->heldAs = nullptr;
    }
}

Posting* pendingPosting(const win_handle& owner)
{
    return findPosting([&](const Posting& posting) {
        return posting.state == Posting::State::pending && posting.owner == owner.context->exchange;
    });
}

Posting* oldestPosting(Xid owner)
{
    return findPosting(
        [=](const Posting& posting) { return posting.owner == owner && posting.state != Posting::State::answered; });
}

win_result answerPosting(Node node, Posting& posting, win_code answer, void* data)
{
    return endPosting(node, posting, answer, data, static_cast<std::uint16_t>(posting.dca));
}

win_result refusePosting(Node node, Posting& posting)
{
    return endPosting(node, posting, nack(posting.command.code), posting.command.data, kNoDca);
}

void dropPosting(Posting& posting)
{
    const PreemptionOff undisturbed;
    discardAnswer(posting.requester, posting.command);
    forget(posting);
}

void freeHeldRecords(Xid owner)
{
    const PreemptionOff undisturbed;
    for (Posting& posting : Linked(postings)) {
        if (posting.owner == owner && posting.heldAs)
            korva::free(const_cast<win_held_command*>(std::exchange(posting.heldAs, nullptr)));
    }
}

/// A command that is with another partition carries WIN's copy of what its requester sent.
bool carriesACopy(const win_context& requester, const Posting& posting)
{
    for (const win_dpa_memory_node& node : Linked(requester.copies.get())) {
        if (node.copy == posting.command.data)
            return true;
    }
    return false;
}

void abandonPostings(const win_context& requester, Abandon which)
{
    const PreemptionOff undisturbed;
    for (Posting& posting : Linked(postings)) {
        if (posting.requester != &requester || (which == Abandon::ownData && carriesACopy(requester, posting)))
            continue;
        if (posting.state == Posting::State::answered) {
            discardAnswer(posting.requester, posting.answer);
            forget(posting);
            continue;
        }
        posting.requester = nullptr;
        posting.abandoned = true;
    }
}

void deliverWaitingAnswers(Xid requester)
{
    const PreemptionOff undisturbed;
    for (Posting& posting : Linked(postings)) {
        if (posting.state != Posting::State::answered || posting.requester->exchange != requester)
            continue;
        if (send_x_timeout(requester, toMessage(posting.answer), os::kNoWait) != p2vStatus::ok)
            return;
        forget(posting);
    }
}

} // namespace korva::win
