#pragma once

#include "menus/windows/window.h"

namespace korva::menus {

/// The system's name and the states of both controllers. Returns the key that ended the screen.
int vr_display_system_data(vr_wcb* window);

} // namespace korva::menus
