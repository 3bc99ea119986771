#include "menus/screens/points/forcing.h"

#include "menus/screens/engine/dialogs.h"
#include "menus/screens/engine/screen.h"
#include "menus/screens/points/point_types.h"
#include "menus/screens/screens.h"

#include <algorithm>

namespace korva::menus {
namespace {

Point pointOf(const ForceTarget& target)
{
    return pointAt(target.cursor, target.cursor.index);
}

template <typename Request>
win_result send(const ForceTarget& target, win::Command command, Request request)
{
    const win_code code = win::code(command, pointType(target.cursor.type)->data);
    if (!target.complexObject)
        return win_write(target.handle, code, &request);

    std::array members{win_co_list_entry::of(code, request), win_co_list_entry{}};
    win_co_command whole{*target.complexObject, members.data()};
    return win_write(target.handle, win::code(command, win::Type::complexObject), &whole);
}

win_generic_event_data genericRequest(const Point& point, const win_generic_value& value, std::uint32_t length)
{
    return {.point = point.index, .value = value, .type = point.as<win_generic_record>().type, .length = length};
}

/// Applications force points too, and the user may unforce those: the count stops at 0.
void countForced(const vr_wcb* window, int change)
{
    const PreemptionOff otherWindows;
    if (sbe32* count = window->tables.forcedPoints)
        *count = std::max(*count + change, 0);
}

template <typename Request>
int force(const ForceTarget& target, const Request& request)
{
    const bool wasForced = pointOf(target).has(win::kForced);
    if (const win_result result = send(target, win::Command::force, request); result != win::kOk)
        return report(target.window, formatText(Text::winWriteFailed, result));
    if (!wasForced)
        countForced(target.window, 1);
    return kRefresh;
}

} // namespace

int forcePoint(const ForceTarget& target, std::int32_t value)
{
    return force(target, win_force_request{target.cursor.index, value});
}

int forcePoint(const ForceTarget& target, const win_generic_value& value, std::uint32_t length)
{
    return force(target, genericRequest(pointOf(target), value, length));
}

int q935_unforce(const ForceTarget& target)
{
    const PointType& type = *pointType(target.cursor.type);
    const Point point = pointOf(target);
    if (!type.forcible || !point.has(win::kForced))
        return kRefresh;

    const win_result result =
        type.data == win::Type::generic
            ? send(target, win::Command::unforce, genericRequest(point, point.as<win_generic_record>().value, 0))
            : send(target, win::Command::unforce, win_force_request{point.index, 0});

    // A member is free again even when other members keep its object forced.
    const bool membersForced = result == win::kMemberNotReady;
    if (result != win::kOk && (!membersForced || type.data == win::Type::complexObject))
        return report(target.window,
                      formatText(membersForced ? Text::membersStillForced : Text::unforceFailed, result));
    countForced(target.window, -1);
    return kRefresh;
}

std::optional<int> refusalToForce(vr_wcb* window, DisplayType type, int changeBit)
{
    if (!permitted(window, Right::change, changeBit))
        return q935_access_denied(window);
    if (int key = 0; type == DisplayType::digitalOutputs && q935_check_password(window, &key, true) == 0)
        return key;
    return std::nullopt;
}

} // namespace korva::menus
