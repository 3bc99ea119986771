/*
 * Tells which partition the caller runs in, and lets it switch for a time. A process carries its
 * partition in its record; the named shells share `cfg_VelmorisNode`, one other task at a time can
 * have an override, and the rest count as partition 0. `InPartition` sets all three under the
 * override lock, which must have been created by then.
 */
#include "foundation/executive/partition.h"

#include "foundation/config/partitions.h"
#include "foundation/config/system_pointers.h"
#include "foundation/executive/records.h"

#include <utility>

namespace korva {

using namespace executive;

namespace {

struct Override {
    int value = 0;
    os::TaskId task{};
    os::SemId lock{};
} partitionOverride;

bool isPartition(int partition)
{
    return partition >= 0 && partition < kMaxPartitions;
}

int partitionOfPlainTask(os::TaskId task)
{
    const char* taskName = os::taskName(task);
    const std::string_view name = taskName ? taskName : "";
    if (name == "dbgSerShell" || name == "vrSerShell" || name == "vrTelShell")
        return cfg_VelmorisNode;
    // Stored plus one, so that 0 can mean no override: 0 gives -1, which `isPartition` rejects,
    // and 3 gives partition 2.
    const int overridden = partitionOverride.value - 1;
    return task == partitionOverride.task && name != "tRootTask" && isPartition(overridden) ? overridden : 0;
}

} // namespace

int nodeId_p()
{
    const PreemptionOff stable;
    const p2vProc* process = processOrCaller(Pid::none);
    return process ? process->partition : partitionOfPlainTask(os::taskIdSelf());
}

int setNodeId_p(Pid pid, int partition)
{
    const PreemptionOff stable;
    p2vProc* process = processOrCaller(pid);
    if (!process)
        return partition;
    return isPartition(partition) ? std::exchange(process->partition, partition) : process->partition;
}

void nodeID_p_Override(int value, os::TaskId task)
{
    // The pair must change as one, or a reader could apply the new value to the old task.
    const InterruptsOff together;
    partitionOverride.value = value;
    partitionOverride.task = task;
}

void nodeID_p_Override_Take()
{
    os::semTake(partitionOverride.lock, os::kWaitForever);
}

void nodeID_p_Override_Give()
{
    os::semGive(partitionOverride.lock);
}

InPartition::InPartition(int partition)
{
    // Taken before anything is saved, so that the saved values are not those of another guard's
    // unfinished switch.
    nodeID_p_Override_Take();
    overrideValue_ = partitionOverride.value;
    overrideTask_ = partitionOverride.task;
    nodeID_p_Override(partition + 1, os::taskIdSelf());
    shell_ = std::exchange(cfg_VelmorisNode, partition);
    process_ = setNodeId_p(Pid::none, partition);
}

InPartition::~InPartition()
{
    setNodeId_p(Pid::none, process_);
    cfg_VelmorisNode = shell_;
    nodeID_p_Override(overrideValue_, overrideTask_);
    // Given last, because another task may set its own override as soon as the lock is free.
    nodeID_p_Override_Give();
}

std::uint32_t partitionIdWord()
{
    return *fromAddress<std::uint32_t>(systemPointer(kSysNodeIdAddress));
}

bool executive::createOverrideLock()
{
    // A mutex, since switching nests: what runs in one partition may switch to another. Nor is its holder deleted
    // before it has switched back.
    partitionOverride.lock = os::semMCreate();
    return partitionOverride.lock != os::SemId::none;
}

void executive::deleteOverrideLock()
{
    os::semDelete(std::exchange(partitionOverride.lock, os::SemId::none));
}

} // namespace korva
