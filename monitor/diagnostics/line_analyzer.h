/// The serial line analyzer, which shows live what a port receives and sends.
#pragma once

#include "monitor/frame.h"

namespace korva {

/// Takes a port and options, and runs until Ctrl-C.
CommandStatus J685_Scope(int argc, char** argv);
/// Stops the capture, if one runs.
void J685_Scope_Cleanup();

} // namespace korva
