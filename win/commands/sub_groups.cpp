/*
 * Gives a group of digital outputs to one controller at a time, and lets one point of a controlled
 * group be operated at a time. `q926_sub_group_control` takes or gives up a group through its
 * control point and announces the change. `q926_check_sub_group` turns away foreign callers and
 * marks the group busy, and `releaseSubGroups` clears that mark. The controller and the mark
 * change only under the group's own semaphore.
 */
#include "win/commands/groups.h"

#include "foundation/time/clock.h"
#include "win/commands/output_lists.h"
#include "win/events/distribution.h"
#include "win/processes.h"

namespace korva::win {
namespace {

// Null for control points and for points in no group. A 0 in the map means no group, so groups
// count from 1.
win_sub_group* subGroupOf(const win_global_block& global, std::uint32_t point)
{
    if (global.subGroupCount == 0 || point >= firstControlPoint(global))
        return nullptr;
    const std::uint8_t group = global.subGroupMap.get()[point];
    return group != 0 ? &global.subGroups.get()[group] : nullptr;
}

// The task only tells whether there is a controller at all. Name and node decide whose it is, so
// another task of the same name on the same node passes.
bool isForeign(const win_sub_group& group, const win_local_block& local)
{
    return group.controllerTask != 0 && (group.controllerName != ownName() || group.controllerNode != local.node);
}

win_result changeController(Node node, win_sub_group& group, std::uint16_t control)
{
    const Taken groups(group.semaphore);
    if (isForeign(group, node.local))
        return kSubGroupTaken;

    // Taking needs all of `kOnBits`, giving up needs `kOffBit` and none of `kOnBits`. Any other
    // word changes neither the group nor its control point.
    const bool take = (control & kOnBits) == kOnBits;
    if (take) {
        const Pid process = globalPid(node);
        group.controllerTask = process != Pid::none ? number(process) : number(os::taskIdSelf());
        group.controllerName = ownName();
        group.controllerNode = node.local.node;
    } else if ((control & (kOnBits | kOffBit)) == kOffBit) {
        group.controllerTask = 0;
    } else {
        return kBadControlWord;
    }
    PointTable(node.global, Type::digitalOutput).mark(group.controlPoint, kOn, take);
    return kOk;
}

} // namespace

win_result q926_check_sub_group(const win_handle& handle, const win_do_request& entry)
{
    const auto [global, local] = nodeOf(handle);
    win_sub_group* group = subGroupOf(global, entry.point);
    if (!group)
        return kOk;

    const Taken groups(group->semaphore);
    if (group->controllerTask == 0)
        return kOk;
    if (isForeign(*group, local))
        return kSubGroupForeign;
    if (group->busy != 0)
        return kSubGroupBusy;
    group->busy = 1;
    group->point = entry.point;
    return kSubGroupEntered;
}

win_result q926_sub_group_control(const win_handle& handle, const win_do_request& entry)
{
    const Node node = nodeOf(handle);
    if (node.global.subGroupCount == 0)
        return kNoSubGroups;
    const std::uint32_t first = firstControlPoint(node.global);
    if (entry.point < first || entry.point >= node.global.totals.of(Type::digitalOutput))
        return kNoSuchControlPoint;
    // Control points lie in the order of their groups: if the first is 1000, point 1002 controls
    // group 3.
    win_sub_group& group = node.global.subGroups.get()[entry.point - first + 1];
    if (const win_result result = changeController(node, group, entry.control); result != kOk)
        return result;

    constexpr win_code kChange = code(Event::dataChange, Type::digitalOutput);
    win_event_data event{.point = entry.point, .value = (entry.control & (kOnBits | kOffBit)) == kOnBits};
    win_send_event(node, kChange, &event);
    event.time = rtc_counter();
    return win_send_event(node, stamped(kChange), &event);
}

void releaseSubGroups(const win_global_block& global, win_code command, void* entries)
{
    if (typeOf(command) != Type::digitalOutput)
        return;
    forEachEntry(command, entries, [&](const auto& entry) {
        if (win_sub_group* group = subGroupOf(global, entry.point)) {
            const Taken groups(group->semaphore);
            // Only the point that entered clears the mark. If point 5 holds the group and a
            // command for point 7 was refused as busy, releasing the latter leaves the group to
            // point 5.
            if (group->point == entry.point)
                group->busy = 0;
        }
    });
}

} // namespace korva::win
