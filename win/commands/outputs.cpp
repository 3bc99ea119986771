// Output requests: sorted, cut by owner and posted. Each entry ends up in one answer, the owner's or WIN's own NACK.
#include "win/commands/groups.h"
#include "win/commands/output_lists.h"
#include "win/commands/postings.h"
#include "win/commands/time_outputs.h"
#include "win/handlers.h"
#include "win/points/generic_data.h"
#include "win/processes.h"

#include <utility>

namespace korva::win {
namespace {

// Bounds both waits: about 1,000 ticks for an owner to open, at 2 a pause, and about 5,000 for
// room, at 10 a pause.
constexpr int kAttempts = 500;
constexpr std::uint32_t kTicksForOwnerToOpen = 2;
constexpr std::uint32_t kTicksForRoom = 10;

/// A request under way, whichever record it came in.
struct Request {
    win_handle& handle;
    win_code code;
    std::uint32_t owner; ///< Of the lock group.
    // This and `list` refer into the caller's command, so changes show there directly. Afterwards
    // `list` holds the entries for which not even a refusal could be sent.
    be16& replyCount;
    Ptr32<void>& list;
    win_result result = kOk;

    [[nodiscard]] Node node() const { return nodeOf(handle); }

    /// Refuses entries that keep no group busy.
    template <typename Entry>
    void turnAway(Entry* entries)
    {
        // A refusal is an answer like an owner's, so it raises replyCount. If it cannot be sent,
        // the entries go to the front of the caller's list, ahead of those put back earlier, and
        // the send failure becomes the result.
        const win_result sent = refuseCommand(handle, code, entries);
        if (sent == kOk) {
            ++replyCount;
            return;
        }
        Ptr32<Entry> unanswered = entries;
        lastLink(unanswered) = static_cast<Entry*>(list.get());
        list = entries;
        result = sent;
    }

    template <typename Entry>
    void refuse(Entry* entries)
    {
        if (!entries)
            return;
        // The groups are released first, while the entries can still be read: after turnAway the
        // requester may have its answer and reuse them.
        releaseGroups(node().global, code, entries);
        turnAway(entries);
    }
};

/// Entries for one point keep their order.
template <typename Entry>
Ptr32<Entry> sorted(Entry* entries)
{
    Ptr32<Entry> head = nullptr;
    Entry* newest = nullptr;
    for (Entry& entry : Linked(entries)) {
        // Lists mostly come in order, and then there is nothing to search.
        Ptr32<Entry>& start = newest && newest->point <= entry.point ? newest->next : head;
        // For 5, 7, 6 the 7 is placed straight after the 5. The 6 is below the newest entry, so
        // the search starts at the head and stops at the link to 7.
        insertAt(findLink(start, [&](const Entry& placed) { return placed.point > entry.point; }), &entry);
        newest = &entry;
    }
    return head;
}

/// Takes the entries below a point from the front of a sorted list.
template <typename Entry>
Entry* cutBelow(Ptr32<Entry>& entries, std::uint32_t end)
{
    Ptr32<Entry> front = entries;
    // For points 3, 5, 9 and end 8 the link after 5 is cut: 3 and 5 are returned, and `entries` is
    // left with 9. If no point reaches the end, `entries` becomes null.
    entries = std::exchange(findLink(front, [end](const Entry& entry) { return entry.point >= end; }), nullptr);
    return front;
}

// What happens to an owner's entries before they are posted.

win_result prepare(const Request& request, unsigned dca, win_do_request* entries)
{
    // The route is tested once more after the 500th pause before the owner is given up.
    for (int attempt = 0; !routeTo(request.node(), dca); ++attempt) {
        if (attempt == kAttempts)
            return kNoOwner;
        pause_p(kTicksForOwnerToOpen);
    }
    // Comes after the route is found but before the post, so an output may be announced that is
    // then refused because posting failed.
    for (const win_do_request& entry : Linked(entries))
        announceOutput(request.node(), request.code, entry.point, request.owner);
    return kOk;
}

win_result prepare(const Request& request, unsigned, win_ao_request* entries)
{
    const PointTable table(request.node().global, Type::analogOutput);
    // The requested value is stored before the post and is not taken back if the post fails.
    for (const win_ao_request& entry : Linked(entries))
        table.record<win_analog_output_record>(entry.point).requestedValue = entry.value;
    return kOk;
}

win_result prepare(const Request& request, unsigned, win_generic_request* entries)
{
    const PointTable table(request.node().global, Type::generic);
    // The whole share is checked before a record changes, so one bad entry leaves the stored
    // outputs of this share as they were.
    for (const win_generic_request& entry : Linked(entries)) {
        if (!table.has(entry.point, kWritable))
            return kRefused;
        const auto& record = table.record<win_generic_record>(entry.point);
        if (const win_result result = checkValue(record, entry.value, entry.type, entry.length); result != kOk)
            return result;
    }
    for (const win_generic_request& entry : Linked(entries)) {
        auto& record = table.record<win_generic_record>(entry.point);
        q926_generic_memcpy(record, record.output, entry.value, entry.type, entry.length);
    }
    return kOk;
}

p2vStatus postPatiently(const Request& request, unsigned dca, void* entries)
{
    p2vStatus status{};
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        status = postCommand(request.handle, dca, request.code, entries);
        // Only the requester could make room for its answers, and it is here.
        if (status == p2vStatus::ok || status == kNoMemoryToPost || hasNoRoomForAnswers(request.handle))
            break;
        // When the attempts run out, the caller gets the status of the last one.
        pause_p(status == kOwnerNotOpen ? kTicksForOwnerToOpen : kTicksForRoom);
    }
    return status;
}

template <typename Entry>
void distribute(Request& request, Ptr32<Entry> entries)
{
    const win_global_block& global = request.node().global;
    const Type type = typeOf(request.code);
    // Each turn finds the owner of the first entry and cuts off what lies in that owner's range,
    // which works because the list is sorted. A point without an owner ends the loop, and it is
    // refused below with everything behind it.
    while (const auto dca = entries ? ownerOf(global, type, entries->point) : std::nullopt) {
        Ptr32<Entry> share = cutBelow(entries, pointsOf(global, *dca, type).end());
        const win_result prepared = prepare(request, *dca, share);
        // A missing route is treated like an owner that is not open: this share is refused, and
        // the loop goes on with the next owner.
        const p2vStatus status = prepared == kOk ? postPatiently(request, *dca, share) : kOwnerNotOpen;
        const bool badEntry = prepared != kOk && prepared != kNoOwner;

        if (status == p2vStatus::ok) {
            ++request.replyCount;
        } else if (badEntry || status == kNoMemoryToPost) {
            // Put back in front, the share is refused together with the rest in one answer. Shares
            // that were posted earlier stay posted.
            lastLink(share) = entries;
            entries = share;
            request.result = badEntry ? prepared : request.result;
            break;
        } else {
            request.refuse(share.get());
        }
    }
    request.refuse(entries.get());
}

/// A control point ends its request. Alone, it is answered by the result; else it comes back with all that is left.
void operateControlPoint(Request& request, Ptr32<win_do_request> admitted, win_do_request* rest)
{
    // Alone means that no entry was admitted before it, none follows, none was answered and none
    // waits in the list, so the result can only be about this one.
    const bool alone = !admitted && !rest->next && request.replyCount == 0 && !request.list;
    request.result = q926_sub_group_control(request.handle, *rest);
    if (alone)
        return;
    // Admitted entries may have made their sub-groups busy and will not be posted now. The entries
    // from the control point on never entered one, hence turnAway below and not refuse.
    releaseSubGroups(request.node().global, request.code, admitted);
    lastLink(admitted) = rest;
    request.turnAway(admitted.get());
}

/// Returns the entries that the sub-groups let through.
win_do_request* filterBySubGroups(Request& request, Ptr32<win_do_request> entries)
{
    const std::uint32_t controlPoints = firstControlPoint(request.node().global);
    // `link` is the link to the current entry, so after an unlinking it already leads to the next
    // one. The list is still in the requester's order: with control point 100, the list 4, 100, 6
    // admits 4 and then sends 4, 100 and 6 back in one refusal.
    for (Ptr32<win_do_request>* link = &entries; win_do_request* entry = *link;) {
        if (entry->point >= controlPoints) {
            *link = nullptr;
            operateControlPoint(request, entries, entry);
            return nullptr;
        }
        const win_result check = q926_check_sub_group(request.handle, *entry);
        if (check == kOk || check == kSubGroupEntered) {
            link = &entry->next;
        } else {
            // Such an entry did not enter its sub-group, so it gets its own refusal and no group
            // is released.
            entry->status = static_cast<std::uint16_t>(check);
            request.turnAway(unlinkAt(*link));
        }
    }
    return entries;
}

void carryOut(Request& request, win_do_request* entries)
{
    const PriorityWithin raised(PriorityWithin::kHighest, PriorityWithin::kHighest);
    // A group output has already passed the sub-group check in admitGroupOutput, and a second
    // check could find the sub-group busy with that same request.
    if (commandOf(request.code) == Command::output && request.node().global.subGroupCount > 0)
        entries = filterBySubGroups(request, entries);

    Ptr32<win_do_request> left = sorted(entries);
    const win_result filtered = q926_tmdo_filter(request.handle, request.code, left, request.replyCount, request.owner);
    if (filtered == kOk) {
        distribute(request, left);
    } else {
        request.refuse(left.get());
        // Set after the refusal, so that the filter's reason replaces a send failure.
        request.result = filtered;
    }
}

template <typename Entry>
void carryOut(Request& request, Entry* entries)
{
    distribute(request, sorted(entries));
}

win_result carryOut(Request request)
{
    request.replyCount = 0;
    // The list is taken out of the command first, so what it holds afterwards is just what
    // turnAway put back.
    visitList(typeOf(request.code), std::exchange(request.list, nullptr),
              [&](auto* entries) { carryOut(request, entries); });
    return request.result;
}

win_result admitGroupOutput(const win_handle& handle, const win_do_request& entry, std::uint32_t owner)
{
    const win_global_block& global = nodeOf(handle).global;
    if (entry.next)
        return kMoreThanOneEntry;
    if (global.lockGroupCount == 0)
        return kNoLockGroups;
    win_lock_group* group = lockGroupOf(global, entry.point);
    if (!group)
        return kNotInGroup;
    if (const win_result result = checkLockedOperation(entry); result != kOk)
        return result;

    // Whoever controls the sub-group need not own the lock group.
    if (const win_result result = q926_check_sub_group(handle, entry); result != kOk)
        return result == kSubGroupEntered ? kOk : result;
    // occupy comes last, so a request that an earlier test refuses leaves the lock group as it
    // was. With the option set, a stranger becomes the owner of an idle group; without it, the
    // stranger is refused.
    const bool takeOver = (global.configuration->options & kGroupsFollowOutputs) != 0;
    return occupy(*group, entry.point, owner, takeOver ? Claim::takeOver : Claim::busyFirst);
}

} // namespace

win_result win_output_request(win_handle& handle, win_code code, win_output_command& command)
{
    return carryOut({handle, code, 0, command.replyCount, command.list});
}

win_result win_group_output(win_handle& handle, win_code code, win_group_output_command& command)
{
    // Cleared here as well, because a refusal below returns without reaching carryOut. The list
    // then stays with the caller.
    command.replyCount = 0;
    if (!command.list)
        return kBadArguments;
    const win_result result =
        admitGroupOutput(handle, *static_cast<win_do_request*>(command.list.get()), command.owner);
    return result == kOk ? carryOut({handle, code, command.owner, command.replyCount, command.list}) : result;
}

} // namespace korva::win
