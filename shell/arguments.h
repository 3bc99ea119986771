/// What the handlers of several commands check alike.
#pragma once

#include "foundation/system/command_status.h"

#include <cstdint>

namespace korva {

/// Reads the decimal, "0x" hexadecimal or "0" octal number that the text begins with. Without one it gives
/// `kCommandError`, and complains in the command's name unless that is null.
CommandStatus strToInt32(const char* text, std::int32_t* value, const char* name);

/// False in a session on the console or a serial port. Any other is told that it cannot use the command.
bool refusedOverNetwork(const char* command);

/// The same for the commands that change firmware, configuration or volumes, in their words.
bool refusedUnlessSerial();
/// What most of them require: a serial session, else `kAccessDenied`, and suspended applications, else `kSuspendFirst`.
CommandStatus requireQuietSerialSession();
CommandStatus requireQuietSystem();

} // namespace korva
