/// The tests in which each key changes a line of the port, for someone who watches it with a line monitor.
#pragma once

#include "monitor/diagnostics/loop_back.h"

namespace korva {

// Both take an open port, and run until Ctrl-D or Ctrl-C.

void rtsToggletest(const SerialTestState& state);
/// Switches the transmit line between mark and space.
void forceLevelTest(const SerialTestState& state);

} // namespace korva
