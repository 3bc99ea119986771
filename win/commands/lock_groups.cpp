/*
 * Keeps the owner and the busy state of lock groups from request to release. occupy claims a
 * group; after the answer, win_set_control_timer starts a timer whose callback sends a message to
 * the master, and endControlTime then frees the group and sends the event. releaseGroups is the
 * short way for a command that is not carried out. Owner and busy state change under the group's
 * semaphore, and events are sent after it has been given back.
 */
#include "win/commands/groups.h"

#include "win/commands/output_lists.h"
#include "win/events/distribution.h"
#include "win/handlers.h"
#include "win/master/master.h"
#include "win/processes.h"

#include <algorithm>
#include <limits>

namespace korva::win {
namespace {

constexpr std::int32_t kControlTimeOfRefusal = 1;
/// The node whose timers measure every control time.
constexpr unsigned kTimerNode = 1;

win_lock_group* lockGroup(const win_global_block& global, int number)
{
    // Numbers run from 1, so slot 0 is never handed out, and a map byte of 0 gives null.
    return number > 0 && number <= global.lockGroupCount ? &global.lockGroups.get()[number] : nullptr;
}

void win_control_timeout(std::uint16_t, std::uint32_t address)
{
    auto* group = fromAddress<win_lock_group>(address);
    // The callback frees nothing itself. It hands the group's address to the master that
    // win_set_control_timer noted.
    send_x(group->master, toMessage(win_message{.code = kControlTimeout, .data = group}));
}

std::int32_t controlTime(const win_do_request& entry)
{
    // Added in 64 bits, because two times of 2,000,000,000 would overflow 32. Their sum is cut to
    // 2,147,483,647.
    const std::int64_t sum = std::int64_t{entry.onTime} + entry.offTime;
    return static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

win_lock_group* lockGroupOf(const win_global_block& global, std::uint32_t point)
{
    // Control points and points past the end are turned away before the map is read, and there
    // need not be a map when there are no groups.
    if (global.lockGroupCount == 0 || point >= firstControlPoint(global))
        return nullptr;
    return lockGroup(global, global.lockGroupMap.get()[point]);
}

win_result checkLockedOperation(const win_do_request& entry)
{
    // Both bits of kOnBits together are refused, one alone is not: 0x00C0 fails and 0x0040 passes.
    // kOffBit is refused by itself.
    if ((entry.control & kOnBits) == kOnBits || (entry.control & kOffBit) != 0)
        return kLatchingOperation;
    return entry.repeats != 0 ? kRepeatedOperation : kOk;
}

win_result occupy(win_lock_group& group, std::uint32_t point, std::uint32_t owner, Claim claim)
{
    const Taken groups(group.semaphore);
    const bool foreign = owner != group.owner;
    if (foreign && claim == Claim::ownerFirst)
        return kNotGroupOwner;
    // This holds for the owner too. At a busy group a stranger gets kNotGroupOwner with ownerFirst
    // and kGroupBusy with the other claims; at an idle one, takeOver alone lets it in.
    if (group.busy != 0)
        return kGroupBusy;
    if (foreign && claim != Claim::takeOver)
        return kNotGroupOwner;
    group.owner = owner;
    group.point = point;
    group.busy = 1;
    return kOk;
}

void announceOutput(Node node, win_code command, std::uint32_t point, std::uint32_t owner)
{
    win_output_event_data event{static_cast<std::uint16_t>(point)};
    const win_lock_group* group = lockGroupOf(node.global, point);
    // For a plain output, group and owner stay zero in the event even if the point has a lock
    // group.
    if (group && commandOf(command) != Command::output) {
        event.group = group->number;
        event.owner = owner;
    }
    win_send_event(node, code(Event::outputPosted, Type::digitalOutput), &event);
}

win_result win_set_control_timer(Node node, const win_do_request& entry, win_code answer)
{
    win_lock_group* group = lockGroupOf(node.global, entry.point);
    if (!group)
        return kNotInGroup;

    // Must be set before the timer starts, because the callback reads it.
    group->master = node.global.nodes.get()[node.local.node].exchange;
    const std::int32_t time = isAck(answer) ? controlTime(entry) : kControlTimeOfRefusal;
    const OnNode guest(node.local, kTimerNode);
    // Without a timer, nothing else would ever free the group.
    if (Q926_add_timer(kOneShot, time, win_control_timeout, toAddress(group)) == 0)
        win_control_timeout(0, toAddress(group));
    return kOk;
}

void endControlTime(Node node, const void* named)
{
    for (int number = 1; win_lock_group* group = lockGroup(node.global, number); ++number) {
        // The address is compared with the groups and never followed itself.
        if (group != named)
            continue;
        win_output_event_data event{};
        {
            const Taken groups(group->semaphore);
            group->busy = 0;
            // Copied under the semaphore: once that is free, a new request may change point and
            // owner before the event goes out.
            event = {static_cast<std::uint16_t>(group->point), group->number, group->owner};
        }
        win_send_event(node, code(Event::groupReleased, Type::digitalOutput), &event);
    }
}

void releaseGroups(const win_global_block& global, win_code command, void* entries)
{
    releaseSubGroups(global, command, entries);
    if (!isOutput(command) || requestedCommand(command) == Command::output)
        return;
    // Group outputs and time outputs carry a single entry, so the first one is enough. `entries`
    // must not be null here.
    const std::uint32_t point = static_cast<const win_do_request*>(entries)->point;
    if (win_lock_group* group = lockGroupOf(global, point)) {
        const Taken groups(group->semaphore);
        // A group that is busy with another point belongs to another operation and stays busy.
        if (group->point == point)
            group->busy = 0;
    }
}

win_result win_get_ownership_id(win_handle& handle, win_code, win_group_ownership& ownership)
{
    const win_lock_group* group = lockGroup(nodeOf(handle).global, ownership.group);
    if (!group)
        return kNoSuchGroup;
    const Taken groups(group->semaphore);
    ownership.owner = group->owner;
    return kOk;
}

win_result win_get_group_ownership(win_handle& handle, win_code, win_group_ownership& ownership)
{
    const Node node = nodeOf(handle);
    if (ownership.owner == 0)
        return kNoOwnerId;
    if (node.global.lockGroupCount == 0)
        return kNoLockGroups;
    win_lock_group* group = lockGroup(node.global, ownership.group);
    if (!group)
        return kNoSuchGroup;
    {
        const Taken groups(group->semaphore);
        // An owner that asks again succeeds even while the group is busy, and no event is sent.
        if (group->owner == ownership.owner)
            return kOk;
        if (group->busy != 0)
            return kGroupBusy;
        group->owner = ownership.owner;
    }
    return win_send_event(node, code(Event::ownershipChanged, Type::digitalOutput), &ownership);
}

} // namespace korva::win
