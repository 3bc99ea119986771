#pragma once

#include "foundation/system/command_status.h"

namespace korva {

/// The body of "el". Its argument is "/P" to print the kernel error log and the system state, "/R" to clear the log, or
/// "/F" to cut a loop in it. The access level is the caller's to check.
CommandStatus J685_Error_Log(Arguments arguments);

} // namespace korva
