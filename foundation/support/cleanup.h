/// Giving back what must not stay taken when a command is aborted or its session is ended.
#pragma once

#include "foundation/support/guards.h"

#include <functional>

namespace korva {

/// As `Finally`, but the action also runs when the task is deleted: in the deleting task, while the stack still stands.
class Cleanup : Pinned {
public:
    explicit Cleanup(std::function<void()> action);
    ~Cleanup();

private:
    static void runFor(os::TaskId task);
    void run();

    os::TaskId task_;
    std::function<void()> action_;
};

} // namespace korva
