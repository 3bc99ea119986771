/*
 * Wraps the executive's calls for WIN's tasks: building names, creating locks and processes,
 * finding the node's blocks and giving up. Creation either succeeds or ends in `panic`, which does
 * not return, so callers need not test the result. `PriorityWithin` and `OnNode` change the
 * calling process when constructed and undo that when destroyed, so they belong in a scope of the
 * same process.
 */
#include "win/processes.h"

#include "foundation/config/system_pointers.h"
#include "foundation/executive/directory.h"
#include "foundation/executive/partition.h"
#include "foundation/system/requests.h"
#include "win/points/point_table.h"

#include <algorithm>

namespace korva {

int win_encode_name(p2vName* name, char letter, unsigned number, char character, std::uint8_t instance)
{
    *name = genApplID_p(letter, number, character, instance);
    return 0;
}

namespace win {

p2vName nameOf(char character, std::uint8_t instance)
{
    constexpr unsigned kApplicationNumber = 926;
    return genApplID_p('Q', kApplicationNumber, character, instance);
}

p2vName nameOf(unsigned node, NodeObject object)
{
    // The node becomes a single digit, so this suits nodes 0 to 9.
    return nameOf(static_cast<char>('0' + node), number(object));
}

void suspendForGood()
{
    // The loop suspends the task again should something resume it.
    for (;;)
        os::taskSuspend(os::TaskId::none);
}

void panic(p2vName name, Fault fault)
{
    system_service_panic(name, number(fault));
    suspendForGood();
}

void fail(p2vName name, Fault fault)
{
    system_fail(name, number(fault));
    suspendForGood();
}

Sid createLock(p2vName name, p2vName reporter)
{
    Sid semaphore{};
    // The semaphore starts with a count of 1, so the first `Taken` gets through and the next one
    // waits.
    if (sm_create(name, 1, 0, &semaphore) != p2vStatus::ok)
        panic(reporter, Fault::noSemaphore);
    return semaphore;
}

Pid startProcess(p2vName name, int priority, std::uint32_t stacks, ProcessEntry* entry, p2vName reporter,
                 const StartBlock* arguments)
{
    Pid pid{};
    if (spawn_p(name, 0, priority, stacks, arguments, &pid) != p2vStatus::ok || activate_p(pid, entry) != p2vStatus::ok)
        panic(reporter, Fault::noProcess);
    return pid;
}

Node awaitNode(std::uint32_t ticks)
{
    // Polls without a time limit, so a caller started before the blocks are published just waits
    // here.
    while (systemPointer(kSysWinBlocks) == 0)
        pause_p(ticks);
    const auto& blocks = *fromAddress<win_blocks>(systemPointer(kSysWinBlocks));
    return {*blocks.global, *blocks.local};
}

p2vName ownName()
{
    p2vName name{};
    name_p(Pid::none, &name);
    return name;
}

Pid globalPid(Node node)
{
    Pid pid = ownPid();
    if (pid != Pid::none && systemRecord(node.global).nodeCount > 1)
        t_ident({}, node.local.node, &pid);
    return pid;
}

PriorityWithin::PriorityWithin(int lowest, int highest)
{
    int priority = lowest; // Stays so for a task that is not a process.
    priority_p(Pid::none, 0, &priority);
    // Priority 240 within 1 to 200 gives a shift of -40, and the destructor adds 40 back. `lowest`
    // must not be above `highest`, as `std::clamp` requires.
    shift_ = std::clamp(priority, lowest, highest) - priority;
    if (shift_ != 0)
        priority_p(Pid::none, shift_, &priority);
}

PriorityWithin::~PriorityWithin()
{
    int priority = 0;
    if (shift_ != 0)
        priority_p(Pid::none, -shift_, &priority);
}

OnNode::OnNode(const win_local_block& local, unsigned node)
{
    if (local.node == 0)
        return;
    if (ownPid() == Pid::none)
        fail(local.name, Fault::notAProcess);
    // Nodes count from 1 but partitions from 0. The former partition is kept for the destructor,
    // which does nothing while `home_` is still `kOwnPartition`.
    home_ = setNodeId_p(Pid::none, static_cast<int>(node) - 1);
}

OnNode::~OnNode()
{
    if (home_ != kOwnPartition)
        setNodeId_p(Pid::none, home_);
}

} // namespace win
} // namespace korva
