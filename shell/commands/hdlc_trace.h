/// The HDLC frame tracer, which an engineer calls by name from the kernel's C interpreter.
#pragma once

#include "foundation/system/command_status.h"

namespace korva {

/// Prints the frames on both ports of the main board (0) or of the expansion card (1), until Ctrl-C. An application
/// must have them open.
CommandStatus DA(int board);

} // namespace korva
