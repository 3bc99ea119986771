/// The serial EEPROM. With "eeprom.protected" its driver starts write-protected, as that of old kernels does; with
/// "eeprom.read_fails" or "eeprom.write_fails" the part does not answer.
#pragma once

#include "os/bus.h"

namespace host {

/// Maps its file, and returns its device.
os::VxbDevice& powerOnEeprom();

} // namespace host
