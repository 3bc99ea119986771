/// Checking, and pruning, the table trees of a restored configuration.
#pragma once

#include "foundation/system/command_status.h"

#include <cstdint>
#include <span>

namespace korva {

/// `memory` holds what lies, or is to lie, at `kConfigBase`. A link at or above `highest` led to a table of the heap,
/// which no backup holds, and is cut. Any other bad link is reported on the error output.
CommandStatus verifyDirectory(std::span<std::uint8_t> memory, std::uint32_t root, std::uint32_t lowest,
                              std::uint32_t highest);

/// The same for every tree of the configuration, up to the first failure.
CommandStatus verifyDirectories(std::span<std::uint8_t> memory);

/// The same for the caller's tree in configuration memory, or with `global` for the global one.
CommandStatus J685_Verify_TableDirectory(std::uint32_t lowest, std::uint32_t highest, int global);

} // namespace korva
