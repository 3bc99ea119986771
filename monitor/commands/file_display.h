#pragma once

#include "foundation/system/command_status.h"

namespace korva {

/// The body of "df": shows a file in hexadecimal, or after "/t" as text, until Ctrl-C. A path that does not begin with
/// "/" names a file of the DBMR file system.
CommandStatus J685_Display_File(Arguments arguments);

} // namespace korva
