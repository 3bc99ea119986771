// When and how urgently a process runs.
#include "foundation/executive/records.h"
#include "foundation/support/output.h"
#include "foundation/system/debug.h"
#include "os/io.h"

#include <unordered_map>

namespace korva {

using namespace executive;

namespace {

constexpr int kTimeSliceTicks = 10;

/// The shells are no processes, yet their critical sections must hold too.
std::unordered_map<os::TaskId, std::uint32_t> modeBitsOfPlainTasks;

p2vStatus withTaskOf(Pid pid, int (*call)(os::TaskId))
{
    const PreemptionOff stable;
    const p2vProc* process = procList.find(pid);
    if (!process)
        return p2vStatus::failed;
    return process->task != os::TaskId::none && call(process->task) == os::kOk ? p2vStatus::ok : p2vStatus::refused;
}

} // namespace

p2vStatus suspend_p(Pid pid)
{
    if (pid != Pid::none)
        return withTaskOf(pid, os::taskSuspend);
    return os::taskSuspend(os::TaskId::none) == os::kOk ? p2vStatus::ok : p2vStatus::refused;
}

p2vStatus resume_p(Pid pid)
{
    return pid == Pid::none ? p2vStatus::badId : withTaskOf(pid, os::taskResume);
}

p2vStatus priority_p(Pid pid, int delta, int* oldPriority)
{
    const PreemptionOff stable;
    p2vProc* process = processOrCaller(pid);
    if (!process)
        return pid == Pid::none ? p2vStatus::ok : p2vStatus::failed;

    setOutput(oldPriority, process->priority);
    const std::int64_t wanted = std::int64_t{process->priority} + delta;
    process->priority = static_cast<int>(std::clamp<std::int64_t>(wanted, 1, kHighestPriority));
    if (process->task != os::TaskId::none &&
        os::taskPrioritySet(process->task, kernelPriority(process->priority)) != os::kOk)
        return p2vStatus::badId;
    if (wanted == process->priority)
        return p2vStatus::ok;
    return wanted > process->priority ? p2vStatus::clampedHigh : p2vStatus::clampedLow;
}

p2vStatus pause_p(std::uint32_t ticks)
{
    os::taskDelay(static_cast<int>(ticks));
    return p2vStatus::ok;
}

p2vStatus super_p()
{
    return p2vStatus::badId;
}

p2vStatus mode_p(std::uint32_t bits, std::uint32_t mask, std::uint32_t* oldBits)
{
    const PreemptionOff stable;
    p2vProc* process = processOrCaller(Pid::none);
    if (!process && (korvaDbg & kDebugExecutive))
        os::printf("mode_p: couldn't find process for TID x%08x\n", number(os::taskIdSelf()));
    std::uint32_t& mode = process ? process->modeBits : modeBitsOfPlainTasks[os::taskIdSelf()];
    setOutput(oldBits, mode);

    const std::uint32_t changing = (mode ^ bits) & mask & (kModeTimeSlicing | kModeNoPreemption);
    mode ^= changing;
    if (changing & kModeTimeSlicing)
        os::kernelTimeSlice(mode & kModeTimeSlicing ? kTimeSliceTicks : 0);
    if (changing & mode & kModeNoPreemption)
        os::taskLock();
    else if (changing & kModeNoPreemption)
        os::taskUnlock();
    return p2vStatus::ok;
}

void executive::forgetModeBits(os::TaskId task)
{
    modeBitsOfPlainTasks.erase(task);
}

} // namespace korva
