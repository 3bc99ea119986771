/*
 * Runs the watchdog interface against a simulated device in simulated time: taskDelay() moves the
 * clock, and the fixture counts the resets the device would cause. Times passed to the interface
 * are in microseconds, while the delays are in ticks of one millisecond. The fixture finds the
 * driver first, as starting, locking and the service task depend on it. Further tests cover the
 * refusals, the lock, the printed state and a driver of an unsuitable version.
 */
#include "korva8360/watchdog.h"
#include "os/clock.h"
#include "os/memory.h"
#include "os/watchdog.h"
#include "platform/host/board/bus.h"
#include "platform/host/board/watchdog.h"
#include "tests/support/board.h"
#include "tests/support/console.h"

#include <gmock/gmock.h>

#include <cstring>

namespace korva {

int warningsAtTaskLevel = 0;

// Counts only calls made outside interrupt context, so a warning delivered directly from the
// interrupt would go unnoticed and fail the test. ShowsItsState expects this function's name in
// the printed state.
void countWarning(void* /*argument*/)
{
    warningsAtTaskLevel += os::intContext() ? 0 : 1;
}

namespace test {
namespace {

using test::takeConsoleOutput;
using ::testing::HasSubstr;

constexpr std::uint32_t kSecond = 1'000'000;

// The argument has already been evaluated here, so the error number is read right after the
// failing call. Success gives 0.
int errorOf(int result)
{
    return result == os::kError ? os::errnoGet() : 0;
}

int findDriver()
{
    return qfxWdtInit(0, nullptr, 0, 0, 0, 0, 0);
}

struct Watchdog : ::testing::Test {
    Board board;
    int resets = 0;

    Watchdog()
    {
        // The handler writes to this fixture object, so each test counts its own resets.
        host::onWatchdogReset([this] { ++resets; });
        EXPECT_EQ(findDriver(), os::kOk);
    }
};

TEST_F(Watchdog, WarnsAndThenResetsUnlessKicked)
{
    ASSERT_EQ(qfxWdtCallbackAttach(countWarning, nullptr), os::kOk);
    ASSERT_EQ(qfxWdtStart(3 * kSecond, kSecond), os::kOk);
    os::taskDelay(900);
    // The kick comes at 0.9 s and restarts the three seconds. 2.9 s after it the warning has come
    // but no reset; at 3.1 s the reset has happened. Without the kick the reset would have come 3
    // s after the start.
    EXPECT_EQ(qfxWdtKick(), os::kOk);
    os::taskDelay(900);
    EXPECT_EQ(warningsAtTaskLevel, 0);
    os::taskDelay(2000);
    EXPECT_EQ(warningsAtTaskLevel, 1);
    EXPECT_EQ(resets, 0);
    os::taskDelay(200);
    EXPECT_EQ(resets, 1);
}

TEST_F(Watchdog, TheServiceKicksUntilTheWatchdogIsStopped)
{
    // A kick every 5 s against a limit of 6 s leaves one second to spare, and the 61 s below cover
    // several rounds.
    ASSERT_EQ(qfxWdtServiceTaskStart(kWdtServiceTaskName, 60, 5 * kSecond, 6 * kSecond, 0, 0), os::kOk);
    EXPECT_EQ(errorOf(qfxWdtServiceTaskStart("tOther", 60, kSecond, kSecond, 0, 0)), kWdtAlreadyRunning);
    os::taskDelay(61'000);
    os::TaskInfo service{};
    ASSERT_EQ(os::taskInfoGet(os::taskNameToId(kWdtServiceTaskName), &service), os::kOk);
    EXPECT_EQ(service.priority, 60);

    // Stopping the watchdog must also end the service task, and its name is free again for the
    // start below.
    EXPECT_EQ(qfxWdtIsrDisable(), os::kOk);
    os::taskDelay(60'000);
    EXPECT_EQ(os::taskNameToId(kWdtServiceTaskName), os::TaskId::none);
    EXPECT_EQ(resets, 0);

    // A period below one tick must leave the processor to others too.
    ASSERT_EQ(qfxWdtServiceTaskStart(kWdtServiceTaskName, 60, 1, 60 * kSecond, 0, 0), os::kOk);
    // The limit is 60 s, so a reset within the next 3 s can only come from this call.
    forceWatchdogReset();
    os::taskDelay(3000);
    EXPECT_EQ(resets, 1);
}

TEST_F(Watchdog, HeedsRegistersWrittenAsMemory)
{
    ASSERT_EQ(qfxWdtStart(2 * kSecond, 0), os::kOk);
    // Zero in these two bytes halts the countdown, so the 2 s limit passes without a reset.
    // Writing another value sets it going again.
    std::memcpy(os::writableMemory(0xF8000304, 2), "\0\0", 2);
    os::taskDelay(60'000);
    EXPECT_EQ(resets, 0);
    std::memcpy(os::writableMemory(0xF8000304, 2), "\x01\xF4", 2);
    os::taskDelay(5000);
    EXPECT_EQ(resets, 1);
}

TEST_F(Watchdog, RefusalsSayWhyAndStartNothing)
{
    std::uint32_t time = 0;
    // The fixture has already found the driver, and a second attempt is an error.
    EXPECT_EQ(findDriver(), os::kError);
    // 400 s is beyond what the device can count, whereas 300 s is accepted in the lock test.
    EXPECT_EQ(errorOf(qfxWdtStart(400 * kSecond, 0)), 0x40C10010);
    EXPECT_EQ(errorOf(qfxWdtStart(kSecond, kSecond + 1)), 0x40C10011);
    EXPECT_EQ(errorOf(qfxWdtServiceTaskStart("t", 256, 1, kSecond, 0, 0)), 0x40C10011);
    EXPECT_EQ(errorOf(qfxWdtServiceTaskStart("t", 60, kSecond + 1, kSecond, 0, 0)), 0x40C10012);
    EXPECT_EQ(errorOf(qfxWdtServiceTaskStart("t", 60, 1, 400 * kSecond, 0, 0)), 0x40C10013);
    EXPECT_EQ(errorOf(qfxWdtServiceTaskStart("t", 60, 1, kSecond, 2 * kSecond, 0)), 0x40C10014);
    EXPECT_EQ(errorOf(qfxWdtRebootRangeGet(&time, nullptr)), 0x40C10011);
    EXPECT_EQ(errorOf(qfxWdtCallbackDetach()), 0x40C1000D);
    EXPECT_EQ(errorOf(qfxWdtUnlock(1)), 0x40C10033);
    // Stopping, kicking and asking for the time need a running watchdog; they share one error.
    EXPECT_EQ(errorOf(qfxWdtStop()), 0x40C10028);
    EXPECT_EQ(errorOf(qfxWdtKick()), 0x40C10028);
    EXPECT_EQ(errorOf(qfxWdtRebootTimeGet(&time)), 0x40C10028);

    ASSERT_EQ(qfxWdtStart(kSecond, 0), os::kOk);
    EXPECT_EQ(errorOf(qfxWdtStart(kSecond, 0)), 0x40C1000E);
    os::taskDelay(1);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("qfxWdtStart : device in use\n"));
}

TEST_F(Watchdog, TheLockLetsOnlyKicksAndNewTimesThrough)
{
    std::uint32_t key = 0;
    std::uint32_t time = 0;
    ASSERT_EQ(qfxWdtStart(kSecond, 0), os::kOk);
    ASSERT_EQ(qfxWdtLock(&key), os::kOk);
    // A failed lock needs somewhere to put a key, so time serves here and the real key stays
    // intact for unlocking.
    EXPECT_EQ(errorOf(qfxWdtLock(&time)), 0x40C10032);
    EXPECT_EQ(errorOf(qfxWdtStart(kSecond, 0)), 0x40C10032);
    EXPECT_EQ(errorOf(qfxWdtStop()), 0x40C10032);
    EXPECT_EQ(errorOf(qfxWdtCallbackAttach(countWarning, nullptr)), 0x40C10032);
    EXPECT_EQ(qfxWdtKick(), os::kOk);
    EXPECT_EQ(qfxWdtRebootAndWarningTimeSet(300 * kSecond, 65 * kSecond), os::kOk);
    EXPECT_EQ(qfxWdtRebootTimeGet(&time), os::kOk);
    EXPECT_EQ(time, 300 * kSecond);

    EXPECT_EQ(errorOf(qfxWdtUnlock(key + 1)), 0x40C10010);
    EXPECT_EQ(qfxWdtUnlock(key), os::kOk);
    EXPECT_EQ(qfxWdtStop(), os::kOk);
}

TEST_F(Watchdog, ShowsItsState)
{
    qfxWdtCallbackAttach(countWarning, reinterpret_cast<void*>(0x2A));
    // Period 1 s, limit 9 s and warning time 4 s: three different values, so a mix-up would show
    // in the output.
    qfxWdtServiceTaskStart("tKick", 50, kSecond, 9 * kSecond, 4 * kSecond, 1);
    qfxWdtShow();
    const std::string shown = takeConsoleOutput();
    for (const char* part : {"\n  Watchdog API v2.0 SP3\n", "\t        Warning Time Max  : 327675000 us\n",
                             "\t        Reboot Time       : 9000000 us\n",
                             "Callback Attached : countWarning( 0x2a ) \n", ")\n\t        No driver lock available\n",
                             "Task Name              : \"tKick\"\n", "Service (kick) Period  : 1000000 us\n\n"})
        EXPECT_THAT(shown, HasSubstr(part));
}

TEST(WatchdogDriver, OfAnotherVersionIsNotUsed)
{
    // Every method answers 3, so the device reports major version 3 to an interface of version
    // 2.0.
    const os::VxbHandler three = os::asHandler(+[](os::VxbDevice*) { return 3; });
    // Static, because the device stays plugged in after this test returns. The empty entry ends
    // the table.
    static const os::VxbDeviceMethod methods[] = {{os::vxbVersionMajor_desc, three},
                                                  {"Watchdog Start", three},
                                                  {"Watchdog Stop", three},
                                                  {"Watchdog Kick", three},
                                                  {}};
    static os::VxbDevice device{nullptr, "future", nullptr, methods};
    host::plugIn(device);

    std::uint32_t key = 0;
    EXPECT_EQ(findDriver(), os::kError);
    // After the failed search the interface has no driver: starting and locking fail, and the
    // state shows nothing but the heading.
    EXPECT_EQ(errorOf(qfxWdtStart(kSecond, 0)), 0x40C10001);
    EXPECT_EQ(qfxWdtLock(&key), os::kError);
    os::taskDelay(1);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("qfxWdtInit : API / driver version mismatch\n"));
    qfxWdtShow();
    EXPECT_EQ(takeConsoleOutput(), "\n  Watchdog API v2.0 SP3\n\n");
}

} // namespace
} // namespace test
} // namespace korva
