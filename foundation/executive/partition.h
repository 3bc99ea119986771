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
/// For callers of `nodeID_p_Override` to take turns. The holder may take it again, and gives it as often.
void nodeID_p_Override_Take();
void nodeID_p_Override_Give();

/// Puts the calling task into another partition while it lives: a process by its record, a shell task by the shell's
/// partition, any other task by the override. Guards nest, also within the caller's own `nodeID_p_Override_Take`, and
/// each leaves everything as it found it. Other tasks that switch by the override wait meanwhile.
class InPartition {
public:
    explicit InPartition(int partition);
    ~InPartition();
    InPartition(const InPartition&) = delete;
    InPartition& operator=(const InPartition&) = delete;

private:
    int overrideValue_ = 0;
    os::TaskId overrideTask_{};
    std::int32_t shell_ = 0;
    int process_ = 0;
};

/// The caller's partition id word: 0 with a single partition, otherwise the partition number plus one.
std::uint32_t partitionIdWord();

} // namespace korva
