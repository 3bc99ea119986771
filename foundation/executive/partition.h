/// Which of the up to five partitions a task belongs to.
#pragma once

#include "foundation/executive/ids.h"
#include "os/kernel.h"

#include <cstdint>

namespace korva {

/// The caller's partition, counted from 0. Works before the executive has started.
int nodeId_p();
/// Moves a process (`none`: the caller) to a partition and returns the one it was in. For what is not a process
/// nothing changes, and the result is `partition`.
int setNodeId_p(Pid pid, int partition);

/// Puts one task that is not a process into partition `value` - 1; 0 ends that.
void nodeID_p_Override(int value, os::TaskId task);
/// For callers of `nodeID_p_Override` to take turns.
void nodeID_p_Override_Take();
void nodeID_p_Override_Give();

/// The caller's partition id word: 0 with a single partition, otherwise the partition number plus one.
std::uint32_t partitionIdWord();

} // namespace korva
