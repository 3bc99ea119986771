/// The queue of events that a node's WEV process delivers for their posters.
#pragma once

#include "win/blocks.h"

namespace korva::win {

/// Panics under the given name when it cannot.
void startEventQueue(Node node, p2vName reporter);

/// No event is dropped: while the queue is full, the poster waits. The value of a point operation's event is the
/// address of its block, which is freed after the delivery.
void win_sendto_wev(win_local_block& local, win_code code, const win_event_data& event);

} // namespace korva::win
