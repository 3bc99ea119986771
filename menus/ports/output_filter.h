/// The output filter: the only process that writes to a port's terminal.
#pragma once

#include "menus/ports/port.h"

#include <cstdint>

namespace korva::menus {

/// Its argument is the address of the port.
void q935_output_filter(const StartArguments& arguments);

enum class FilterEvent : std::uint32_t { open = 4, close = 8, endSession = 16, hideStatus = 32, showStatus = 64 };

/// For the port master. Returns when the filter has done it; whether the port did open, `port.output` tells.
void tellFilter(const vr_master_ctx& port, FilterEvent event);

} // namespace korva::menus
