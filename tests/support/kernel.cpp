#include "tests/support/kernel.h"

#include "os/clock.h"
#include "platform/host/kernel/scheduler.h"
#include "tests/support/console.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace korva::test {

bool eventually(const std::function<bool()>& condition, int ticks)
{
    for (; ticks > 0 && !condition(); --ticks)
        os::taskDelay(1);
    return ticks > 0 || condition();
}

std::uint32_t ticksTakenBy(const std::function<void()>& action)
{
    // From the start of a tick, so that the action's own processor time does not add one.
    os::taskDelay(1);
    const std::uint32_t start = os::tickGet();
    action();
    return os::tickGet() - start;
}

void inEarlierRun(const std::function<void()>& steps)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        steps();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0) << "the earlier run failed";
}

bool reboots(const std::function<void()>& action)
{
    const os::SemId over = os::semBCreate(os::Queueing::fifo, os::SemState::empty);
    bool rebooted = false;
    host::onReboot([&] {
        rebooted = true;
        os::semGive(over);
    });
    host::spawn("tAction", kTestPriority, [&] {
        action();
        os::semGive(over);
    });
    os::semTake(over, os::kWaitForever);
    os::semDelete(over);
    host::onReboot(nullptr);
    return rebooted;
}

} // namespace korva::test
