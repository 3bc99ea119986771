/// The body of the command "st".
#pragma once

#include "foundation/system/command_status.h"

namespace korva {

/// Takes "/L" (loop-back), "/R" (RTS) or "/F" (forced level), a port that nobody uses, and for "/L" options.
CommandStatus J685_Serial(Arguments arguments);

} // namespace korva
