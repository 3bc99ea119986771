/// Forcing and unforcing through WIN. Both keep count of the points that the menus have forced, about which the user
/// is asked when logging out.
#pragma once

#include "menus/windows/point_cursor.h"
#include "menus/windows/window.h"
#include "win/win.h"

#include <optional>

namespace korva::menus {

/// The cursor's point, alone or as a member of a complex object.
struct ForceTarget {
    vr_wcb* window;
    win_handle* handle;
    const vr_point_cursor& cursor;
    std::optional<std::uint32_t> complexObject = std::nullopt;
};

// Each returns the next event, after a message when WIN refused.

int forcePoint(const ForceTarget& target, std::int32_t value);
/// `length` is 0 for a value of fixed length.
int forcePoint(const ForceTarget& target, const win_generic_value& value, std::uint32_t length);
/// Does nothing for a point that is not forced through WIN.
int q935_unforce(const ForceTarget& target);

/// Asks what must be asked before the editor opens in force mode. Null when it may; otherwise the next event.
std::optional<int> refusalToForce(vr_wcb* window, DisplayType type, int changeBit);

} // namespace korva::menus
