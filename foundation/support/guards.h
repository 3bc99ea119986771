/// Guards that give back what they took. None of them runs when its task is deleted.
#pragma once

#include "os/kernel.h"

#include <utility>

namespace korva {

/// The base of whatever stays where it was made.
struct Pinned {
    Pinned() = default;
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;
};

/// No other task runs, unless this one blocks: the critical section that `mode_p` offers to applications.
class PreemptionOff : Pinned {
public:
    PreemptionOff() { os::taskLock(); }
    ~PreemptionOff() { os::taskUnlock(); }
};

class InterruptsOff : Pinned {
public:
    InterruptsOff() : key_(os::intLock()) {}
    ~InterruptsOff() { os::intUnlock(key_); }

private:
    int key_;
};

/// Whoever deletes this task waits until the guard is gone.
class DeletionDeferred : Pinned {
public:
    DeletionDeferred() { os::taskSafe(); }
    ~DeletionDeferred() { os::taskUnsafe(); }
};

/// Holds a kernel semaphore or mutex, waiting for it without limit.
class Holding : Pinned {
public:
    explicit Holding(os::SemId semaphore)
        : semaphore_(semaphore), taken_(os::semTake(semaphore, os::kWaitForever) == os::kOk)
    {
    }
    ~Holding()
    {
        if (taken_)
            os::semGive(semaphore_);
    }

private:
    os::SemId semaphore_;
    bool taken_;
};

/// As `Holding`, with preemption off, so that no task is suspended with the semaphore in its hands unless it blocks.
class HoldingUndisturbed : Pinned {
public:
    explicit HoldingUndisturbed(os::SemId semaphore) : holding_(semaphore) {}

private:
    PreemptionOff undisturbed_;
    Holding holding_;
};

/// Runs an action when the scope is left.
template <typename Action>
class Finally : Pinned {
public:
    explicit Finally(Action action) : action_(std::move(action)) {}
    ~Finally() { action_(); }

private:
    Action action_;
};

} // namespace korva
