/// The members of a complex object, in three columns.
#pragma once

#include "menus/windows/point_cursor.h"
#include "menus/windows/window.h"

#include <span>

namespace korva::menus {

/// The cursor is that of the object, and follows when the user goes to another. Returns the key that ended the screen.
int q935_display_co_point_data(vr_wcb* window, vr_point_cursor* object);

/// A member's position, counted from 1; 0 for a point that is none.
std::uint32_t q935_GetCOIndex(std::span<const std::uint32_t> members, std::uint32_t point);

/// The editor's title for a member of that type.
Text memberTitle(DisplayType type, EditorMode mode);

} // namespace korva::menus
