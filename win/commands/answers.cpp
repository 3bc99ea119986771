#include "win/commands/answers.h"

#include "win/commands/groups.h"
#include "win/commands/output_lists.h"
#include "win/commands/postings.h"
#include "win/events/point_operations.h"
#include "win/handlers.h"

namespace korva::win {
namespace {

/// Whether an answer to this output starts the control time of a lock group.
bool startsControlTime(const win_global_block& global, win_code answer, const win_do_request& entry)
{
    if (commandOf(answer) == Command::timeOutput)
        return requestedCommand(answer) != Command::output && lockGroupOf(global, entry.point) != nullptr;
    return commandOf(answer) == Command::groupOutput;
}

/// Only a command that came through WIN can have taken groups and sub-groups: the answer to one that another module
/// put into the owner's exchange itself neither starts a control time nor frees a sub-group, which would cut short
/// those of the command that holds them.
win_result applyOutputAnswer(const win_handle& owner, win_code answer, void* entries, bool tookGroups)
{
    const Node node = nodeOf(owner);
    win_result result = kOk;
    if (typeOf(answer) == Type::digitalOutput && tookGroups) {
        const auto& first = *static_cast<const win_do_request*>(entries);
        if (startsControlTime(node.global, answer, first))
            result = win_set_control_timer(node, first, answer);
        releaseSubGroups(node.global, answer, entries);
    }
    if (isAck(answer))
        postPointOperations(owner, answer, entries);
    return result;
}

/// What an answer means for WIN's own tables. A refused freeze or clear is applied like any other.
win_result applyAnswer(win_handle& owner, win_code answer, void* data, bool tookGroups)
{
    if (commandOf(answer) == Command::freeze)
        return win_freeze_data(owner, answer, static_cast<const std::uint8_t*>(data));
    if (commandOf(answer) == Command::clear)
        return win_clear_data(owner, answer, static_cast<const std::uint8_t*>(data));
    return isOutput(answer) && data ? applyOutputAnswer(owner, answer, data, tookGroups) : kOk;
}

/// For a command that another module put into the owner's exchange itself.
Posting foreignPosting(const win_handle& owner, win_code code, void* data)
{
    const win_message command{
        .code = code, .replyAddress = owner.originator, .data = data, .node = owner.context->originatorNode};
    return {command, owner.dca};
}

} // namespace

win_result win_ack_nack_event(win_handle& handle, win_code code, void* data)
{
    if (commandOf(code) == Command::reportEnable)
        return kOk;
    if (!handle.pending() || handle.dca == kNoDca)
        return failure(kSendFailed, p2vStatus::badId);
    handle.flags &= ~win_handle::kCommandPending;

    Posting foreign = foreignPosting(handle, code, data);
    Posting* known = pendingPosting(handle);
    Posting& posting = known ? *known : foreign;
    // The command's own code tells what must be undone, even if the owner's has lost some of its bits.
    const win_code answer = with(posting.command.code, eventOf(code));
    // The answer carries the command's own data, whatever the owner hands back: its requester frees what it sent,
    // and what the command took (groups, sub-groups, timed outputs) goes back by what it asked for.
    // Groups are freed, and operations reported, by the entries as they were sent.
    if (!data || known)
        data = posting.command.data;

    if (const win_result result = applyAnswer(handle, answer, known ? known->entries() : data, known != nullptr);
        result != kOk) {
        if (known)
            dropPosting(*known);
        return result;
    }
    const win_result result = answerPosting(nodeOf(handle), posting, answer, data);
    if (result == kOk) {
        handle.originator = 0;
        handle.context->originatorNode = 0;
    }
    return result;
}

win_result win_get_originator(win_handle& handle, win_code code, win_originator& originator)
{
    if (commandOf(code) != Command::getOriginator)
        return kBadCode;
    originator = {handle.context->originatorNode, handle.context->name};
    return kOk;
}

void withdrawCommands(const win_handle& owner)
{
    const Node node = nodeOf(owner);
    while (Posting* posting = oldestPosting(owner.context->exchange)) {
        releaseGroups(node.global, posting->command.code, posting->entries());
        // The requester may be waiting for it, and nobody else will ever answer it.
        refusePosting(node, *posting);
    }
}

} // namespace korva::win
