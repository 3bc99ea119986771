#include "foundation/support/cleanup.h"

#include <algorithm>
#include <vector>

namespace korva {
namespace {

/// The newest first.
std::vector<Cleanup*> pending;
bool hooked = false;

} // namespace

Cleanup::Cleanup(std::function<void()> action) : action_(std::move(action))
{
    const PreemptionOff together;
    task_ = os::taskIdSelf();
    if (!std::exchange(hooked, true))
        os::taskDeleteHookAdd(runFor);
    pending.insert(pending.begin(), this);
}

Cleanup::~Cleanup()
{
    const DeletionDeferred completes;
    run();
}

void Cleanup::runFor(os::TaskId task)
{
    for (;;) {
        const auto next = std::ranges::find(pending, task, &Cleanup::task_);
        if (next == pending.end())
            return;
        (*next)->run();
    }
}

void Cleanup::run()
{
    if (std::erase(pending, this) > 0)
        std::exchange(action_, nullptr)();
}

} // namespace korva
