/// The handlers of the command table's rows, by the file that holds them.
#pragma once

#include "foundation/system/command_status.h"

namespace korva {

// session_commands.cpp
CommandHandler acCommandFunc, alCommandFunc, exitCommandFunc, prCommandFunc;

// timed_access.cpp
CommandHandler cCommandFunc, edsCommandFunc, elaCommandFunc;

// information.cpp
CommandHandler iCommandFunc, imgCommandFunc, lsCommandFunc, verCommandFunc, wCommandFunc;

// help.cpp
CommandHandler helpCommandFunc;

} // namespace korva
