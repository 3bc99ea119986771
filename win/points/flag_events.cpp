// The events that set or clear one flag.
#include "foundation/support/guards.h"
#include "win/handlers.h"
#include "win/points/complex_objects.h"

namespace korva::win {
namespace {

constexpr bool kSet = true;
constexpr bool kClear = false;

/// A device's loss of communication is told once, and so is its end.
win_result checkNews(const PointTable& devices, PointRange points, bool lost)
{
    if (points.count == 0)
        return kOk;
    if (!devices.agree(points.first, points.count, kCommunicationLost))
        return kMixedStates;
    return devices.has(points.first, kCommunicationLost) == lost ? kHandled : kOk;
}

/// The states that points of every type have.
win_result changeState(const win_handle& handle, win_code code, EventData event, std::uint8_t flag, bool set)
{
    const win_global_block& global = nodeOf(handle).global;
    const Type type = typeOf(code);
    if (!hasPoints(type))
        return kOk;
    const PointTable table(global, type);
    const PointRange points = event.points();
    if (!table.holds(points.first, points.count))
        return kNoSuchPoint;

    const PreemptionOff undisturbed;
    for (std::uint32_t object = points.first; type == Type::complexObject && object < points.end(); ++object) {
        if (!q926_check_complex_object(global, code, object))
            return kMemberNotReady;
    }
    if (type == Type::statistics && flag == kCommunicationLost) {
        if (const win_result result = checkNews(table, points, set); result != kOk)
            return result;
    }
    table.mark(points.first, flag, set, points.count);
    return kOk;
}

/// The conditions that only one type has.
win_result changeCondition(const win_handle& handle, win_code code, Type type, PointRange points, std::uint8_t flag,
                           bool set)
{
    const PointTable table(nodeOf(handle).global, type);
    if (typeOf(code) != type)
        return kBadType;
    if (!table.holds(points.first, points.count))
        return kNoSuchPoint;
    table.mark(points.first, flag, set, points.count);
    return kOk;
}

} // namespace

win_result win_on_line_event(win_handle& handle, win_code code, EventData event)
{
    return changeState(handle, code, event, kOnLine, kSet);
}

win_result win_off_line_event(win_handle& handle, win_code code, EventData event)
{
    return changeState(handle, code, event, kOnLine, kClear);
}

win_result win_restart_detected_event(win_handle& handle, win_code code, EventData event)
{
    return changeState(handle, code, event, kRestarting, kSet);
}

win_result win_restart_complete_event(win_handle& handle, win_code code, EventData event)
{
    return changeState(handle, code, event, kRestarting, kClear);
}

win_result win_loss_comm_event(win_handle& handle, win_code code, EventData event)
{
    return changeState(handle, code, event, kCommunicationLost, kSet);
}

win_result win_restored_comm_event(win_handle& handle, win_code code, EventData event)
{
    return changeState(handle, code, event, kCommunicationLost, kClear);
}

win_result win_1_chatter_enable_event(win_handle& handle, win_code code, EventData event)
{
    return changeCondition(handle, code, Type::digitalInput, {event.point(), 1}, kChatter, kSet);
}

win_result win_1_chatter_disable_event(win_handle& handle, win_code code, EventData event)
{
    return changeCondition(handle, code, Type::digitalInput, {event.point(), 1}, kChatter, kClear);
}

win_result win_4_over_range_event(win_handle& handle, win_code code, EventData event)
{
    return changeCondition(handle, code, Type::analogInput, {event.point(), 1}, kOverRange, kSet);
}

win_result win_4_in_range_event(win_handle& handle, win_code code, EventData event)
{
    return changeCondition(handle, code, Type::analogInput, {event.point(), 1}, kOverRange, kClear);
}

win_result win_4_reference_good_event(win_handle& handle, win_code code, EventData event)
{
    return changeCondition(handle, code, Type::analogInput, event.points(), kReferenceBad, kClear);
}

win_result win_4_reference_bad_event(win_handle& handle, win_code code, EventData event)
{
    return changeCondition(handle, code, Type::analogInput, event.points(), kReferenceBad, kSet);
}

} // namespace korva::win
