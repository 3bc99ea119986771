/// The expansion card's FPGA, as its serial channels show it.
#pragma once

#include "platform/host/board/firmware_marks.h"

#include <cstdint>
#include <optional>

namespace host {

/// What the card does at power-on, and not at a reset: it loads the image that was last programmed.
void loadExpansionFpga();
void setExpansionFpga(FpgaVersion version);

/// Nothing for a request that is not for the card.
std::optional<int> expansionCardRequest(int request, std::intptr_t argument);

} // namespace host
