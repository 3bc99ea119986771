#pragma once

#include "menus/ports/port.h"

namespace korva::menus {

enum class KeyOutcome { forWindow, handled, sessionEnds };

/// Carries out the keys that a logged-in user gives to the port master: those for the windows, and the logout.
[[nodiscard]] KeyOutcome handleMasterKey(vr_master_ctx& port, int key);

} // namespace korva::menus
