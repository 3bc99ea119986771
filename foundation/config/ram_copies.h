/// The copies in RAM through which the configuration's tables are used, so that a running system leaves the stored
/// configuration as it was loaded. `cfg_CopyConfigToSRAM` makes them.
#pragma once

#include <cstdint>

namespace korva {

/// As `cfg_TranslateAddress`, for a run of bytes that must lie wholly in the copy.
std::uint32_t translateRange(std::uint16_t control, std::uint32_t address, std::uint32_t length);
/// Has every table use its stored data again.
void dropRamCopies();

} // namespace korva
