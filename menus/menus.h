/// VELMORIS, the maintenance menus: all that an application needs to show screens of its own and to use the log.
/// docs/menus.md shows how the calls go together.
#pragma once

#include "foundation/executive/process.h"
#include "menus/logs/logger.h"
#include "menus/windows/access.h"
#include "menus/windows/display.h"
#include "menus/windows/input.h"
#include "menus/windows/menu_tree.h"
#include "menus/windows/plain_forms.h"
#include "menus/windows/point_cursor.h"
#include "menus/windows/raw_port.h"
#include "menus/windows/subordinate.h"

#include <cstdint>

namespace korva {

extern "C" {

/// Starts the menus in a partition.
extern const proc_desc q935_SPAWN;

// From the configuration, for the SSH server.
extern std::int16_t _sshinvalidattempts;
extern std::int16_t _sshlockoutduration;
}

} // namespace korva
