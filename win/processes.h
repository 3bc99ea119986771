/// How WIN uses the executive: its names, its guards, and giving up.
#pragma once

#include "foundation/executive/semaphore.h"
#include "foundation/support/guards.h"
#include "win/blocks.h"

namespace korva::win {

/// A name within WIN's application id.
p2vName nameOf(char character, std::uint8_t instance);

/// The instances of the names that each node has. `local` also names the timer process.
enum class NodeObject : std::uint8_t { master = 1, local = 2, setTime = 3 };
p2vName nameOf(unsigned node, NodeObject object);

/// The codes of WIN's panics and failures.
enum class Fault : std::uint32_t {
    noLocalBlock = 2,
    table = 3,
    noSemaphore = 5,
    noProcess = 6,
    pointInTwoGroups = 7,
    groupOutOfRange = 8,
    noGroupMemory = 9,
    noMemory = 10,
    noSharedMemory = 11,
    notAProcess = 15,
};

/// Both report to the executive and stop the caller for good, in service mode too.
[[noreturn]] void panic(p2vName name, Fault fault);
[[noreturn]] void fail(p2vName name, Fault fault);
[[noreturn]] void suspendForGood();

inline Fault lackOfMemory(const win_local_block& local)
{
    return local.node != 0 ? Fault::noSharedMemory : Fault::noMemory;
}

/// Both panic under the name `reporter` when they cannot.
Sid createLock(p2vName name, p2vName reporter);
Pid startProcess(p2vName name, int priority, std::uint32_t stacks, ProcessEntry* entry, p2vName reporter,
                 const StartBlock* arguments = nullptr);

/// All zeros when the caller is not a process.
p2vName ownName();
/// The id by which every node can signal the caller.
Pid globalPid(Node node);

class Taken : Pinned {
public:
    explicit Taken(Sid semaphore) : semaphore_(semaphore) { sm_p(semaphore, kWait, kNoTimeLimit); }
    ~Taken() { sm_v(semaphore_); }

private:
    DeletionDeferred givesItBack_;
    Sid semaphore_;
};

/// Keeps the priority of the calling process within bounds.
class PriorityWithin : Pinned {
public:
    static constexpr int kLowest = 1;
    static constexpr int kHighest = 255;

    PriorityWithin(int lowest, int highest);
    ~PriorityWithin();

private:
    int shift_ = 0;
};

/// Has the calling process act as one of another node. Does nothing with a single partition.
class OnNode : Pinned {
public:
    OnNode(const win_local_block& local, unsigned node);
    ~OnNode();

private:
    int home_ = kOwnPartition;
};

} // namespace korva::win
