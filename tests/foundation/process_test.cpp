/*
 * Checks processes built on kernel tasks: their names, start arguments, states, priorities and
 * lookup, and the functions that suspend or kill them in groups. A process is created by spawn_p
 * and begins to run with activate_p; the test helpers do both. Processes under observation wait
 * without a time limit, so their state stays put while the test looks at it. An optional last
 * argument of the helpers chooses the partition.
 */
#include "foundation/executive/process.h"

#include "foundation/executive/events.h"
#include "foundation/executive/listings.h"
#include "foundation/executive/partition.h"
#include "foundation/executive/suspension.h"
#include "os/memory.h"
#include "platform/host/kernel/scheduler.h"
#include "tests/support/configuration.h"
#include "tests/support/console.h"
#include "tests/support/process.h"

#include <gmock/gmock.h>

using namespace korva;
using ::testing::HasSubstr;

namespace {

// Waits for any event without a time limit, which keeps the process alive and pended until it is
// deleted.
void idle()
{
    wait_v(1, kAnyEvent, kNoTimeLimit, nullptr);
}

void idleProcess(const StartArguments&)
{
    idle();
}

struct Processes : ::testing::Test {
    Processes() { p2vLibInit(); }
};

TEST(Names, EveryTypeLetterSurvivesEncoding)
{
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        EXPECT_EQ(nameText(genApplID_p(letter, 685, 'R', 7)), letter + std::string("685-R-07"));
    // The number keeps its low ten bits, so 0x400 + 935 is stored as 935, or 0x3A7. The last two
    // bytes are the letter 'V', 0x56, and the 1. The type letter takes the six bits at the top.
    EXPECT_EQ(genApplID_p('b', 0x400 + 935, 'V', 1).word(), 0xB3A75601);
    EXPECT_EQ(genApplID_p('O', 0, 'x', 0).word(), 0x88007800);
    EXPECT_EQ(genApplID_p('7', 5, 'A', 3).word(), 0xBC054103);
}

TEST(Names, CarryTheirPartitionWhenThereAreSeveral)
{
    test::loadConfiguration("partitions 3");
    char text[kNameTextSize];
    // The result is the length of the text without its terminator. Partition index 2 is shown as
    // {3}.
    EXPECT_EQ(p2vDecodeName(genApplID_p('Z', 1023, 'A', 255), text, 2), 14);
    EXPECT_STREQ(text, "{3}Z1023-A-255");
    // TMRX is marked with a star instead of a partition number, and a name that already has a
    // prefix keeps it.
    EXPECT_EQ(nameText("TMRX", 2), "{*}TMRX");
    EXPECT_EQ(nameText("{2}A", 0), "{2}A");
}

TEST_F(Processes, TakeOnlyTheArgumentsThatTheStartBlockAnnounces)
{
    // Static, because the entry function below captures nothing and could not reach a local
    // variable.
    static StartArguments seen;
    // The size counts bytes and includes two for itself, so 6 announces (6 - 2) / 2 = 2 arguments
    // and 7 no more than that. Sizes below 2 must not wrap around, and huge ones are limited to
    // the ten arguments there are.
    const std::pair<std::uint32_t, int> cases[] = {{0, 0}, {1, 0}, {2, 0}, {6, 2}, {7, 2}, {22, 10}, {~0U, 10}};
    for (const auto& [size, count] : cases) {
        StartBlock block = startBlock(1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
        block.size = size;
        Pid pid{};
        ASSERT_EQ(spawn_p("ARGS", 0, 200, 0, &block, &pid), p2vStatus::ok);
        ASSERT_EQ(activate_p(pid, [](const StartArguments& arguments) { seen = arguments; }), p2vStatus::ok);
        // The ten values in the block are 1, so counting ones shows how many arguments were passed
        // on.
        EXPECT_EQ(std::ranges::count(seen, 1U), count) << size;
    }
}

TEST_F(Processes, GoThroughTheirStatesAndLeaveNothingBehind)
{
    const std::uint32_t heapBefore = os::memInfoGet().bytesInUse;
    Pid pid{};
    // Zero as the third argument is refused, and the failed call must not cost heap memory either,
    // as the comparison at the end shows.
    EXPECT_EQ(spawn_p("WORK", 0, 0, 0, nullptr, &pid), p2vStatus::refused);
    ASSERT_EQ(spawn_p("WORK", 0, 200, 0, nullptr, &pid), p2vStatus::ok);
    EXPECT_EQ(status_p(pid), kProcessNotStarted);
    EXPECT_EQ(suspend_p(pid), p2vStatus::refused);
    EXPECT_EQ(activate_p(pid, idleProcess), p2vStatus::ok);
    EXPECT_EQ(activate_p(pid, idleProcess), p2vStatus::alreadyStarted);
    EXPECT_EQ(suspend_p(pid), p2vStatus::ok);
    // The process was waiting when it was suspended, so both states hold at once. It counts as
    // running again after resume_p, although it still waits.
    EXPECT_EQ(status_p(pid), kProcessPended | kProcessSuspended);
    EXPECT_EQ(p2vIsTaskRunning("WORK"), 0);
    EXPECT_EQ(resume_p(pid), p2vStatus::ok);
    EXPECT_EQ(p2vIsTaskRunning("WORK"), 1);

    EXPECT_EQ(delete_p(pid), p2vStatus::ok);
    // The end of a child is signalled to its parent, here the test itself.
    EXPECT_EQ(get_v(kChildEndedEvent, kAnyEvent, nullptr), p2vStatus::ok);
    EXPECT_EQ(os::memInfoGet().bytesInUse, heapBefore);
}

TEST_F(Processes, TheIdOfADeadProcessIsRefusedEverywhere)
{
    // The first process ends at once, and a second one of the same name follows. The old id must
    // not lead to the newcomer.
    const Pid dead = test::startProcess("WORK", 200, [] {});
    test::startProcess("WORK", 200, idle);
    p2vName name{};
    // How the refusal is expressed differs between the calls: a state, two kinds of error status,
    // or 0.
    EXPECT_EQ(status_p(dead), kProcessGone);
    EXPECT_EQ(signal_v(dead, 1), p2vStatus::badId);
    EXPECT_EQ(delete_p(dead), p2vStatus::badId);
    EXPECT_EQ(resume_p(dead), p2vStatus::failed);
    EXPECT_EQ(priority_p(dead, 1, nullptr), p2vStatus::failed);
    EXPECT_EQ(name_p(dead, &name), 0);
    EXPECT_EQ(taskParent(dead, nullptr, nullptr, nullptr), 0);
}

TEST_F(Processes, AreFoundNewestFirstWithinTheirPartitionButRootEverywhere)
{
    test::loadConfiguration("partitions 4");
    const Pid root = test::startProcess("ROOT", 200, idle);
    test::startProcess("TWIN", 200, idle, 3);
    const Pid newer = test::startProcess("TWIN", 200, idle, 3);
    Pid found{};
    // The test itself runs outside partition index 3 and cannot see the two processes called TWIN.
    EXPECT_EQ(ident_p("TWIN", &found), p2vStatus::failed);
    const auto lookUp = [&] {
        EXPECT_EQ(nodeId_p(), 3);
        EXPECT_TRUE(ident_p("TWIN", &found) == p2vStatus::ok && found == newer);
        EXPECT_TRUE(ident_p("ROOT", &found) == p2vStatus::ok && found == root);
    };
    // The lookups have to run in the partition of the twins. There the newer one wins, and ROOT is
    // found although it lives elsewhere.
    test::runProcess("SEEK", 200, lookUp, 3);
}

TEST_F(Processes, PrioritiesAreClampedAndReachTheKernel)
{
    const Pid pid = test::startProcess("WORK", 250, idle);
    int old = 0;
    int kernelPriority = -1;
    // The second argument is a change and not a new value: 250 + 10 is limited to 255, which the
    // next call reports as the old priority.
    EXPECT_EQ(priority_p(pid, 10, &old), p2vStatus::clampedHigh);
    EXPECT_EQ(old, 250);
    EXPECT_EQ(priority_p(pid, INT32_MIN, &old), p2vStatus::clampedLow);
    EXPECT_EQ(old, 255);
    // The kernel counts the other way round, so the lowest process priority arrives as 254.
    os::taskPriorityGet(os::taskNameToId("WORK"), &kernelPriority);
    EXPECT_EQ(kernelPriority, 254);
}

TEST_F(Processes, ModeGivesExclusionThatNestsAlsoToPlainTasks)
{
    const auto criticalSection = [] {
        bool ran = false;
        std::uint32_t outer = 0;
        std::uint32_t inner = 0;
        mode_p(kModeNoPreemption, kModeNoPreemption, &outer);
        // The inner call stores a mode in which preemption is already off. Restoring it must keep
        // the urgent task waiting, and only restoring the outer mode lets it run.
        mode_p(kModeNoPreemption, kModeNoPreemption, &inner);
        host::spawn("urgent", 0, [&] { ran = true; });
        mode_p(inner, kModeNoPreemption, nullptr);
        EXPECT_FALSE(ran);
        mode_p(outer, kModeNoPreemption, nullptr);
        EXPECT_TRUE(ran);
    };
    // The section runs once in the plain test task and once in a process.
    criticalSection();
    test::runProcess("WORK", 100, criticalSection);
}

TEST_F(Processes, ADescriptorStartsItsApplicationOnce)
{
    const proc_desc descriptor{
        .name = "APPL", .priority = 200, .supervisorStack = 0x300, .userStack = 0x600, .entry = idleProcess};
    EXPECT_EQ(SpawnAndActivate(&descriptor), 0);
    // The second call finds the process by name and reports success without starting another.
    EXPECT_EQ(SpawnAndActivate(&descriptor), 0);
    EXPECT_THAT(test::takeConsoleOutput(), HasSubstr("Task 'APPL' found - not re-spawned"));
    // The listing accepts the beginning of a name. The two stack sizes, 0x300 and 0x600, are
    // printed side by side as 03000600.
    EXPECT_THAT(test::outputOf([] { p2vProcShow3("AP"); }), HasSubstr("\n APPL          200   03000600  58"));
    EXPECT_THAT(test::outputOf(PrintProcListHashTable), HasSubstr("totalProcesses:1 == 0 Collisions (0%)"));
    EXPECT_EQ(test::outputOf([] { p2vProcShow3("X"); }), "Invalid process ID or name\n\n");
}

TEST_F(Processes, BulkSuspensionSparesTheProtected)
{
    const Pid root = test::startProcess("ROOT", 200, idle);
    const Pid other = test::startProcess("WORK", 200, idle);
    // Nothing is suspended until the semaphore has been released; before that the check returns
    // -1. ROOT is spared afterwards.
    EXPECT_EQ(p2vProcNonProtectedSuspend_Check(), -1);
    p2vProcNonProtectedSuspend_SemRelease();
    EXPECT_EQ(p2vProcNonProtectedSuspend_Check(), 0);
    EXPECT_EQ(status_p(root), kProcessPended);
    EXPECT_EQ(status_p(other), kProcessPended | kProcessSuspended);
}

TEST_F(Processes, KillingByFlagsTakesAnApplicationWithItsChildren)
{
    Pid kept{};
    Pid killed{};
    Pid child{};
    // KEEP and KILL become children of ROOT, and CHLD a child of KILL. The parents must idle,
    // since the test depends on their still being alive.
    test::startProcess("ROOT", 200, [&] {
        kept = test::startProcess("KEEP", 200, idle);
        killed = test::startProcess("KILL", 200, [&] {
            child = test::startProcess("CHLD", 200, idle);
            idle();
        });
        idle();
    });
    // The flags 3 contain the bit 2 that is passed below, and the flags 1 do not. CHLD has no
    // descriptor and goes because its parent does. The null entry in the list must be skipped.
    const proc_desc keep{.name = "KEEP", .flags = 3};
    const proc_desc kill{.name = "KILL", .flags = 1};
    const proc_desc* descriptors[] = {nullptr, &keep, &kill};

    EXPECT_EQ(p2vProcModeSuspKill(true, 2, descriptors, 3), 0);
    EXPECT_EQ(status_p(kept), kProcessPended);
    EXPECT_EQ(status_p(killed), kProcessGone);
    EXPECT_EQ(status_p(child), kProcessGone);
}

} // namespace
