/*
 * Freezes or clears input points in two halves. For the requester, win_freeze_clear calls the
 * local handlers, then posts the command to the owners that have a selected point and counts the
 * successful posts in replyCount. For an owner, win_freeze_data and win_clear_data go through
 * applyAndAnnounce, which changes that owner's points and then sends the done event. Bit maps are
 * indexed by the system-wide point number, so one map serves all owners and each picks out its own
 * range.
 */
#include "foundation/time/clock.h"
#include "win/commands/dpa_memory.h"
#include "win/commands/postings.h"
#include "win/events/distribution.h"
#include "win/handlers.h"
#include "win/processes.h"

namespace korva::win {
namespace {

bool hasBitMap(const win_global_block& global, Type type)
{
    std::uint32_t size = 0;
    return find_ownership_size(global, type, &size) == 0;
}

/// Acts on those of an owner's points that a bit map marks; without a bit map, on all of them.
template <typename Action>
void forEachSelected(const win_global_block& global, unsigned dca, Type type, const std::uint8_t* points, Action act)
{
    if (!hasBitMap(global, type))
        return;
    const PointRange range = pointsOf(global, dca, type);
    for (std::uint32_t point = range.first; point < range.end(); ++point) {
        if (!points || isMarked(points, point))
            act(point);
    }
}

bool isConcerned(const win_global_block& global, unsigned dca, Type type, const std::uint8_t* points)
{
    // Without a map each owner is concerned, whatever the type. With a map, a type that cannot
    // have one concerns nobody, as forEachSelected does nothing for it.
    bool concerned = !points;
    if (points)
        forEachSelected(global, dca, type, points, [&](std::uint32_t) { concerned = true; });
    return concerned;
}

p2vStatus send_freeze_clear(const win_handle& handle, win_code code, unsigned dca, const std::uint8_t* points)
{
    return postCommand(handle, dca, code, const_cast<std::uint8_t*>(points));
}

template <typename Action>
win_result applyAndAnnounce(const win_handle& owner, Event done, Type type, const std::uint8_t* points, Action apply)
{
    const Node node = nodeOf(owner);
    // A complex object has no bit map, so none of its points is touched, but its event is still
    // sent. Other types without a map end here without an event.
    if (!hasBitMap(node.global, type) && type != Type::complexObject)
        return kOk;
    {
        // Covers just the changes, so that no other task sees half of them. The event goes out
        // when preemption is on again.
        const PreemptionOff oneInstant;
        forEachSelected(node.global, owner.dca, type, points, apply);
    }
    win_freeze_event_data event{.points = points};
    return win_send_event(node, code(done, type), &event);
}

} // namespace

win_result win_freeze_clear(win_handle& handle, win_code code, win_freeze_command& command)
{
    const auto [global, local] = nodeOf(handle);
    {
        // The handler list is held for the calls alone and released before the posting starts.
        const Taken lists(local.handlerSemaphore);
        callHandlers(local, local.freezeHandlers, code, const_cast<std::uint8_t*>(command.points.get()));
    }

    command.replyCount = 0;
    win_result result = kOk;
    for (unsigned dca = 0; dca < global.dcas().size(); ++dca) {
        if (!isConcerned(global, dca, typeOf(code), command.points))
            continue;
        // A failed post does not end the loop: later owners still get the command, and the
        // failures are combined in the result.
        if (const p2vStatus status = send_freeze_clear(handle, code, dca, command.points); status == p2vStatus::ok)
            ++command.replyCount;
        else
            result |= failure(kSendFailed, status);
    }
    return result;
}

win_result win_freeze_data(win_handle& owner, win_code code, const std::uint8_t* points)
{
    const Type type = typeOf(code);
    const PointTable table(nodeOf(owner).global, type);
    // Read once, so that the counters frozen by one command carry the same time.
    const std::uint32_t now = rtc_counter();
    return applyAndAnnounce(owner, Event::freezeDone, type, points, [&](std::uint32_t point) {
        if (type == Type::digitalInput) {
            table.mark(point, kFrozenOn, table.has(point, kOn));
        } else if (type == Type::counter) {
            auto& counter = table.record<win_counter_record>(point);
            counter.frozenCount = counter.count;
            counter.frozenAt = now;
        } else {
            // This can only be an analog input, since forEachSelected skips types without a bit
            // map.
            auto& analog = table.record<win_analog_input_record>(point);
            analog.frozenValue = analog.value;
        }
    });
}

win_result win_clear_data(win_handle& owner, win_code code, const std::uint8_t* points)
{
    const PointTable table(nodeOf(owner).global, typeOf(code));
    return applyAndAnnounce(owner, Event::clearDone, typeOf(code), points,
                            [&](std::uint32_t point) { table.setValue(point, 0); });
}

} // namespace korva::win
