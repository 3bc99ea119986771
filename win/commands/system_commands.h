#pragma once

#include "win/blocks.h"

namespace korva::win {

/// Puts a node into service mode, which only a restart ends, and tells the executive.
void enterServiceMode(win_local_block& local, const win_system_request& request);
/// Tells the node's handlers what the system record says.
void sendSystemStatus(Node node);

} // namespace korva::win
