#pragma once

#include "menus/ports/port.h"

namespace korva::menus {

enum class Guest { shell, hostRelay };

/// Lends the port to the maintenance shell or to the host application, and takes it back when that has ended. False
/// when the user went away meanwhile, so that the menus' session has to end too.
[[nodiscard]] bool handOver(vr_master_ctx& port, Guest guest);

} // namespace korva::menus
