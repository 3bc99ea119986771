/// The node's lists of handlers.
#pragma once

#include "win/blocks.h"

namespace korva::win {

/// Removes all that a client has registered, priority handlers apart. The caller holds the handler semaphore.
void removeHandlers(win_local_block& local, Xid client);

/// Notes in the global block that a node wants an event.
void markSubscription(win_global_block& global, unsigned node, win_code event);

} // namespace korva::win
