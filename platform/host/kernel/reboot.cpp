#include "platform/host/kernel/scheduler.h"

namespace {

std::vector<os::RebootHook> hooks;
std::function<void()> resetBoard;

} // namespace

void host::onReboot(std::function<void()> reset)
{
    resetBoard = std::move(reset);
}

int os::rebootHookAdd(RebootHook hook)
{
    hooks.push_back(hook);
    return kOk;
}

void os::reboot()
{
    for (const RebootHook hook : std::vector(hooks))
        hook();
    // A copy, since the routine may be replaced while it runs.
    if (const auto reset = resetBoard)
        reset();
    while (taskSuspend(TaskId::none) == kOk) {
    }
    panic("a reboot outside a task did not happen");
}
