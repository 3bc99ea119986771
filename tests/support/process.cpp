#include "tests/support/process.h"

#include "foundation/executive/events.h"
#include "foundation/executive/partition.h"

#include <deque>

namespace korva::test {

namespace {

std::deque<std::function<void()>> bodies;

void runBody(const StartArguments& arguments)
{
    bodies[arguments[0]]();
}

} // namespace

Pid startProcess(p2vName name, int priority, std::function<void()> body, int partition)
{
    p2vLibInit();
    const StartBlock arguments = startBlock(bodies.size());
    bodies.push_back(std::move(body));

    Pid pid{};
    p2vStatus created{};
    {
        // A process belongs to the partition of its creator.
        const InPartition there(partition);
        created = spawn_p(name, 0, priority, stackWord(0x1000, 0x1000), &arguments, &pid);
    }
    if (created != p2vStatus::ok || activate_p(pid, runBody) != p2vStatus::ok)
        os::panic("a test's process did not start");
    return pid;
}

void runProcess(p2vName name, int priority, std::function<void()> body, int partition)
{
    const Pid pid = startProcess(name, priority, std::move(body), partition);
    while (p2vPidValidate(pid) == 0)
        wait_v(kChildEndedEvent, kAnyEvent, kNoTimeLimit, nullptr);
}

} // namespace korva::test
