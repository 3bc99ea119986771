/// The serial line analyzer, which shows live what a port receives and sends.
#pragma once

#include "monitor/frame.h"

namespace korva {

/// Takes a port and options, and runs until Ctrl-C. One capture runs at a time.
CommandStatus J685_Scope(Arguments arguments);
/// Stops the capture, if the caller runs one.
void J685_Scope_Cleanup();

} // namespace korva
