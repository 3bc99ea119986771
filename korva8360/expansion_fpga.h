/// Programming the expansion card's FPGA.
#pragma once

#include "foundation/system/command_status.h"

namespace korva {

/// Programs the file as it is, and says on standard output how that went. The card runs the image from the next
/// power-on. The watchdog is off meanwhile.
CommandStatus korva_programPmcFpga(const char* path);

} // namespace korva
