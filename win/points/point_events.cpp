// The events that bring a point's value.
#include "foundation/support/guards.h"
#include "win/handlers.h"
#include "win/points/generic_data.h"

namespace korva::win {
namespace {

/// The whole status is replaced, so this also ends a force.
void initialise(const PointTable& table, win_code code, const win_event_data& event)
{
    const PreemptionOff undisturbed;
    table.setStatus(event.point, event.status);
    table.setValue(event.point, event.value);
    if (isStamped(code))
        table.setTime(event.point, event.time);
}

/// A point without a buffer takes nothing, which is no error.
win_result storeGeneric(win_generic_record& record, const win_generic_event_data& event, GenericType type)
{
    const win_result result = q926_generic_memcpy(record, record.value, event.value, type, event.length);
    return result == kNoBuffer ? kOk : result;
}

win_result initialiseGeneric(const PointTable& table, const win_generic_event_data& event)
{
    const PreemptionOff undisturbed;
    auto& record = table.record<win_generic_record>(event.point);
    const win_result result = storeGeneric(record, event, event.type);
    if (result != kOk)
        return result;
    record.status |= event.status;
    return kHandled;
}

} // namespace

win_result win_init_point_event(win_handle& handle, win_code code, EventData event)
{
    const PointTable table(nodeOf(handle).global, typeOf(code));
    if (!hasPoints(typeOf(code)))
        return kHandled;
    if (!table.holds(event.point()))
        return kNoSuchPoint;
    if (event.isGeneric())
        return initialiseGeneric(table, event.generic());
    initialise(table, code, event.plain());
    return kHandled;
}

win_result win_init_multi_point_event(win_handle& handle, win_code code, const win_multi_point_data& event)
{
    const PointTable table(nodeOf(handle).global, typeOf(code));
    if (!isNumeric(typeOf(code)) && typeOf(code) != Type::statistics)
        return kHandled;
    if (!table.holds(event.first, event.count))
        return kNoSuchPoint;
    for (std::uint32_t i = 0; i < event.count; ++i)
        initialise(table, code, {event.status, event.first + i, event.time, event.value});
    return kHandled;
}

win_result win_data_change_event(win_handle& handle, win_code code, EventData event)
{
    const Type type = typeOf(code);
    const PointTable table(nodeOf(handle).global, type);
    const std::uint32_t point = event.point();
    if (hasPoints(type) && !table.holds(point))
        return kNoSuchPoint;
    if (!hasPoints(type) || type == Type::statistics)
        return kPriorityEvent;

    const PreemptionOff undisturbed;
    if (table.has(point, kForced))
        return kSuppressed;
    if (type == Type::generic) {
        auto& record = table.record<win_generic_record>(point);
        if (const win_result result = storeGeneric(record, event.generic(), record.type); result != kOk)
            return result;
    } else if (type == Type::counter) {
        table.record<win_counter_record>(point).count += static_cast<std::uint32_t>(event.plain().value);
    } else {
        table.setValue(point, event.plain().value);
    }
    if (isStamped(code))
        table.setTime(point, event.time());
    return isNumeric(type) ? kPriorityEvent : kOk;
}

} // namespace korva::win
