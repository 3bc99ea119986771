// A point can be forced from two sides: through WIN, which then holds its value, and at its owner, which reports so.
#include "foundation/time/clock.h"
#include "win/events/distribution.h"
#include "win/events/priority_events.h"
#include "win/handlers.h"
#include "win/points/complex_objects.h"
#include "win/points/generic_data.h"

#include <algorithm>
#include <utility>

namespace korva::win {
namespace {

bool canBeForced(Type type)
{
    return isNumeric(type) || type == Type::complexObject || type == Type::generic;
}

/// The data of a command, in the form of an event's.
AnyEventData eventDataOf(Type type, const void* request)
{
    if (type == Type::generic) {
        const auto& given = *static_cast<const win_generic_event_data*>(request);
        return {.generic = {.point = given.point, .value = given.value, .type = given.type, .length = given.length}};
    }
    const auto& given = *static_cast<const win_force_request*>(request);
    return {.plain = {.point = given.point, .value = given.value}};
}

/// Stores a value that the point can take. When that is a change, gives the value for the change's event: for a
/// counter the difference.
std::optional<std::int32_t> storeValue(const PointTable& table, Type type, EventData event)
{
    const std::uint32_t point = event.point();
    if (type == Type::generic) {
        auto& record = table.record<win_generic_record>(point);
        const win_generic_event_data& given = event.generic();
        const bool changed = win_gen_compare(record, given) != 1 &&
                             q926_generic_memcpy(record, record.value, given.value, record.type, given.length) == kOk;
        return changed ? std::optional(0) : std::nullopt;
    }

    const std::int32_t value = event.plain().value;
    const std::int32_t old = table.value(point);
    if (type != Type::complexObject && old == (isDigital(type) ? value != 0 : value))
        return std::nullopt;
    table.setValue(point, value);
    return type == Type::counter ? static_cast<std::int32_t>(static_cast<std::uint32_t>(value) - old) : value;
}

enum class Path { ordinary, priority };

/// Sends the change for the handlers without and with time stamps, and leaves the event's value as it was.
void announceChange(Node node, Type type, EventData event, std::int32_t value, Path path)
{
    const auto send = [&](win_code change) {
        if (path == Path::priority && isNumeric(type))
            win_pedi_event(node, change, event.plain());
        else
            win_send_event(node, change, event.address());
    };
    const sbe32 given = isNumeric(type) ? std::exchange(event.plain().value, value) : sbe32{};
    send(code(Event::dataChange, type));
    if (type != Type::complexObject)
        send(stamped(code(Event::dataChange, type)));
    if (isNumeric(type))
        event.plain().value = given;
}

/// The owner says that it forces a point, or has stopped, and what the value is now.
win_result followOwner(Node node, win_code code, EventData event, bool forced)
{
    const Type type = typeOf(code);
    if (!canBeForced(type))
        return kOk;
    const PointTable table(node.global, type);
    const std::uint32_t point = event.point();
    if (!table.holds(point))
        return kNoSuchPoint;
    if (type == Type::generic && !table.has(point, kForced)) {
        const auto& record = table.record<win_generic_record>(point);
        if (const auto result = checkValue(record, event.generic().value, record.type, event.generic().length))
            return result;
    }

    std::optional<std::int32_t> change;
    {
        const PreemptionOff undisturbed;
        table.mark(point, kForcedAtOwner, forced);
        if (table.has(point, kForced))
            return kOk;
        change = storeValue(table, type, event);
        if (isStamped(code))
            table.setTime(point, event.time());
    }
    if (change && !isStamped(code))
        event.time() = rtc_counter();
    if (change)
        announceChange(node, type, event, *change, forced ? Path::priority : Path::ordinary);
    return kOk;
}

void describeCurrentValue(const PointTable& table, EventData event)
{
    if (!event.isGeneric()) {
        event.plain().value = table.value(event.point());
        return;
    }
    const auto& record = table.record<win_generic_record>(event.point());
    event.generic().value = record.value;
    event.generic().length = std::min(event.generic().length, record.bufferLength);
}

win_result force(Node node, win_code command, const PointTable& table, EventData event)
{
    const Type type = typeOf(command);
    if (type == Type::generic) {
        const win_generic_event_data& given = event.generic();
        const auto& record = table.record<win_generic_record>(event.point());
        if (const win_result result = checkValue(record, given.value, given.type, given.length); result != kOk)
            return result;
    }

    std::optional<std::int32_t> change;
    {
        const PreemptionOff undisturbed;
        table.mark(event.point(), kForced, true);
        change = storeValue(table, type, event);
    }
    event.setStatus(table.status(event.point()));
    win_send_event(node, with(with(command, Command::none), Event::forceData), event.address());
    if (change) {
        event.time() = rtc_counter();
        announceChange(node, type, event, *change, Path::priority);
    }
    return kOk;
}

win_result unforce(Node node, win_code command, const PointTable& table, EventData event)
{
    if (typeOf(command) == Type::complexObject && !q926_check_complex_object(node.global, command, event.point()))
        return kMemberNotReady;

    table.mark(event.point(), kForced, false);
    // The owner will report when its own force ends.
    if (table.has(event.point(), kForcedAtOwner))
        return kOk;
    describeCurrentValue(table, event);
    return win_send_event(node, code(Event::unforceData, typeOf(command)), event.address());
}

/// Runs one of the two above, when the request names a point that can be forced.
win_result onRequestedPoint(Node node, win_code command, const void* request, decltype(force) act)
{
    const Type type = typeOf(command);
    if (!canBeForced(type))
        return kBadType;
    if (!request)
        return kBadArguments;
    AnyEventData data = eventDataOf(type, request);
    const EventData event(command, &data);
    const PointTable table(node.global, type);
    return table.holds(event.point()) ? act(node, command, table, event) : kNoSuchPoint;
}

} // namespace

win_result win_force(win_handle& handle, win_code command, void* request)
{
    return onRequestedPoint(nodeOf(handle), command, request, force);
}

win_result win_unforce(win_handle& handle, win_code command, void* request)
{
    return onRequestedPoint(nodeOf(handle), command, request, unforce);
}

win_result win_unforce_all(win_handle& handle, win_code command, void*)
{
    const win_global_block& global = nodeOf(handle).global;
    const Type type = typeOf(command);
    if (!canBeForced(type))
        return kBadType;

    const PointTable table(global, type);
    for (std::uint32_t point = 0; point < table.size(); ++point) {
        if (type == Type::complexObject && !q926_check_complex_object(global, command, point))
            return kMemberNotReady;
        table.mark(point, kForced, false);
    }
    return kOk;
}

win_result win_force_data_event(win_handle& handle, win_code code, EventData event)
{
    return followOwner(nodeOf(handle), code, event, true);
}

win_result win_unforce_data_event(win_handle& handle, win_code code, EventData event)
{
    if (!isStamped(code) && !event.isGeneric())
        event.time() = rtc_counter();
    return followOwner(nodeOf(handle), code, event, false);
}

} // namespace korva::win
