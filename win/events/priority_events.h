/// The way of the changes of numeric points: to the priority handlers at once, in the poster's task, and to the other
/// handlers through the event queue, so that no slow handler holds up an owner.
#pragma once

#include "win/blocks.h"

namespace korva {

/// The blocks of the node that started last, for inspection from the kernel's C interpreter.
extern win_global_block* Q926_Para_G;
extern win_local_block* Q926_Para_L;

namespace win {

/// Also starts the event queue.
void q926_pedi_init(Node node);

/// Returns 0.
win_result win_pedi_event(Node node, win_code code, win_event_data& event);
/// Its first half.
void callPriorityHandlers(Node node, win_code code, win_event_data& event);

void removePriorityHandlers(win_local_block& local, Xid client);

} // namespace win
} // namespace korva
