/// Processes: named kernel tasks that belong to a partition. Priorities run from 1 to 255, the most urgent.
///
/// Where a call says so, `Pid::none` stands for the caller. Any task may call, but not an interrupt routine.
#pragma once

#include "foundation/executive/ids.h"
#include "foundation/executive/names.h"
#include "foundation/support/address.h"
#include "os/kernel.h"

#include <array>
#include <cstdint>

namespace korva {

constexpr std::size_t kMaxStartArguments = 10;
/// Those that the start block did not give are 0. Pointers travel through `toAddress` and `fromAddress`.
using StartArguments = std::array<std::uint32_t, kMaxStartArguments>;
/// The process ends when this returns.
using ProcessEntry = void(const StartArguments& arguments);

/// `spawn_p` reads only as many arguments as `size` announces.
struct StartBlock {
    be32 size; ///< Of the rest, in 16-bit units.
    be32 zero;
    std::array<be32, kMaxStartArguments> arguments;
};
static_assert(sizeof(StartBlock) == 48);

template <typename... Words>
StartBlock startBlock(Words... words)
{
    return {2 + 2 * sizeof...(words), 0, {be32(static_cast<std::uint32_t>(words))...}};
}

constexpr std::uint32_t stackWord(std::uint32_t supervisorSize, std::uint32_t userSize)
{
    return supervisorSize << 16 | (userSize & 0xFFFF);
}

/// What an application is started from.
struct proc_desc {
    p2vName name;
    std::uint8_t mode;
    std::uint8_t priority;
    be16 unused;
    be32 supervisorStack;
    be32 userStack;
    Ptr32<const StartBlock> arguments;
    be32 zero;
    Ptr32<ProcessEntry> entry;
    be32 flags;
};
static_assert(sizeof(proc_desc) == 32);

// The bits of a status word; 0 means ready or running.
constexpr std::uint32_t kProcessSuspended = 0x04;
constexpr std::uint32_t kProcessDelayed = 0x08;
constexpr std::uint32_t kProcessPended = 0x30;
constexpr std::uint32_t kProcessNotStarted = 0x80;
/// What `status_p` gives in place of a status word.
constexpr std::uint32_t kProcessGone = 1;

// The bits of `mode_p`.
constexpr std::uint32_t kModeTimeSlicing = 0x40;
constexpr std::uint32_t kModeNoPreemption = 0x80;

/// Sent to the creating task when a process ends.
constexpr std::uint32_t kChildEndedEvent = 0x2000;

/// Starts the executive; later calls do nothing. Returns 0 or -1.
int p2vLibInit();
void p2vLibShutdown();

/// Creates a process in the caller's partition, without starting it. `arguments` may be null.
p2vStatus spawn_p(p2vName name, int mode, int priority, std::uint32_t stacks, const StartBlock* arguments, Pid* pid);
p2vStatus sspawn_p(p2vName name, int mode, int priority, std::uint32_t stacks, const StartBlock* arguments, Pid* pid);
p2vStatus activate_p(Pid pid, ProcessEntry* entry);
/// Starts an application unless a process of its name exists. Returns 0 or -1.
int SpawnAndActivate(const proc_desc* descriptor);
/// `none`: the caller, which then does not return. The process's stack is not unwound.
p2vStatus delete_p(Pid pid);

/// Finds the newest process of that name in the caller's partition, or with an empty name (`{}`) the caller. With
/// `status` its task must exist.
p2vStatus ident_p(p2vName name, Pid* pid, std::uint32_t* status = nullptr);
/// `none` when the caller is not a process.
Pid ownPid();
/// The status word (`none`: the caller's), or `kProcessGone`.
std::uint32_t status_p(Pid pid);

/// `none`: the caller.
p2vStatus suspend_p(Pid pid);
p2vStatus resume_p(Pid pid);
/// Adds `delta` to the priority (`none`: the caller's; nothing happens when it is not a process).
p2vStatus priority_p(Pid pid, int delta, int* oldPriority);
p2vStatus pause_p(std::uint32_t ticks);
/// Supervisor mode is not offered: always `badId`.
p2vStatus super_p();
/// Gives the caller's mode bits under the mask the values they have in `bits`; passing the old bits back restores
/// them. Works for every task. Inside the module `PreemptionOff` is the shorter way.
p2vStatus mode_p(std::uint32_t bits, std::uint32_t mask, std::uint32_t* oldBits);

/// Both (`none`: the caller) return the number of bytes stored, 4 and `kNameTextSize`, or 0 for no process.
int name_p(Pid pid, p2vName* name);
int name_task(Pid pid, char* text);
/// 1 and the process whose task created this one (`none`: the caller), or 0. Each output may be null.
int taskParent(Pid pid, Pid* parent, char* text, char* secondText);
/// The text name of the newest process of that name in the caller's partition, or null.
const char* getTaskName_p(p2vName name);

/// 0 for a live process, else -1.
int p2vPidValidate(Pid pid);
/// 0 and the process that runs as the task of that name, else -1.
int p2vProcNameValidate(const char* text, Pid* pid);
Pid p2vTid2Pid(os::TaskId task);
/// 1 when a process of that name runs in the caller's partition and is not suspended, else 0.
int p2vIsTaskRunning(p2vName name);
/// Deletes the kernel task of that name, or of that id written as a number. Returns 0 or -1.
int p2vDeleteTaskByName(const char* text);
/// The SSH port, 0 or 1, that the task serves, else -1.
int p2vFindSshPortIndex(os::TaskId task);

} // namespace korva
