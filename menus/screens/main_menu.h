#pragma once

#include "foundation/executive/process.h"
#include "menus/windows/window.h"

namespace korva::menus {

/// The process of a logged-in user's window. Its argument is the address of the window.
void q935_main_menu(const StartArguments& arguments);

/// The list of the applications' own menus.
int q935_application_menu(vr_wcb* window);

} // namespace korva::menus
