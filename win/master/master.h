/// The processes that WIN has on each node, beside that of the event queue.
#pragma once

#include "win/win.h"

namespace korva::win {

// The codes of the messages to a master.
constexpr win_code kForwardedEvent{0x0100}; ///< A packet with a `ForwardedEvent`.
constexpr win_code kControlTimeout{0x0200}; ///< Points at a `win_lock_group`.

/// Builds the node's share of WIN, starts the next two, and then serves its exchange.
void win_master_process(const StartArguments& unused);
void Q926_tmr_proc(const StartArguments& unused);
void Q926_set_time_proc(const StartArguments& unused);

} // namespace korva::win
