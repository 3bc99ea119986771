/// The lists of the ring buffers: changes of state, the sequence of events, the logger and the user log.
#pragma once

#include "menus/windows/point_cursor.h"
#include "menus/windows/window.h"

namespace korva::menus {

/// The cursor's type says which, and its index is that of an entry. Returns the key that ended the screen.
int displayBuffer(vr_wcb* window, vr_point_cursor& cursor);

} // namespace korva::menus
