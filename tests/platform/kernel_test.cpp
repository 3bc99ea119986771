/*
 * Checks the host's version of the kernel: scheduling, semaphores, queues, time, memory and the
 * board's address ranges. The test body is itself a task, so a more urgent task runs inside the
 * call that spawns or wakes it, while the others wait until the test blocks. Most scheduling tests
 * let tasks append marks to the shared string `order` and read the sequence from it. Time is
 * virtual and moves on when tasks wait or poll, which allows exact tick counts.
 */
#include "os/clock.h"
#include "os/io.h"
#include "os/memory.h"
#include "platform/host/kernel/address_space.h"
#include "platform/host/kernel/scheduler.h"
#include "tests/support/console.h"
#include "tests/support/kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <poll.h>
#include <unistd.h>

using namespace korva;
using namespace os;
using host::spawn;

namespace {

// A lower number is more urgent. The gap of ten leaves room for the neighbouring priorities that
// some tests use.
constexpr int kMoreUrgent = test::kTestPriority - 10;
constexpr int kLessUrgent = test::kTestPriority + 10;

struct Kernel : ::testing::Test {
    std::string order;
    SemId signal = semBCreate(Queueing::priority, SemState::empty);

    TaskId marker(char mark, int priority)
    {
        return spawn("marker", priority, [this, mark] { order += mark; });
    }
    TaskId waiter(char mark, int priority)
    {
        // A failed take, such as one on a semaphore deleted meanwhile, leaves '!' in place of the
        // mark.
        return spawn("waiter", priority, [this, mark] { order += semTake(signal, kWaitForever) == kOk ? mark : '!'; });
    }
};

TEST_F(Kernel, RunsTheMostUrgentTaskFirstAndEqualsInTurn)
{
    marker('d', kLessUrgent + 1);
    marker('b', kLessUrgent);
    marker('c', kLessUrgent);
    marker('a', kMoreUrgent);
    EXPECT_EQ(order, "a");
    // The test blocks for a tick, and the less urgent tasks get the processor: b and c in the
    // order they were spawned, then d.
    taskDelay(1);
    EXPECT_EQ(order, "abcd");
}

TEST_F(Kernel, WakingAMoreUrgentTaskPreemptsAtOnce)
{
    // b waits first, yet a is served first, because the semaphore queues by priority.
    waiter('b', kMoreUrgent);
    waiter('a', kMoreUrgent - 1);
    semGive(signal);
    EXPECT_EQ(order, "a");
    // Deleting the semaphore releases the task still waiting, whose take fails.
    semDelete(signal);
    EXPECT_EQ(order, "a!");
    EXPECT_EQ(semGive(signal), kError);
}

TEST_F(Kernel, ThePreemptionLockNestsAndLapsesWhileItsHolderBlocks)
{
    taskLock();
    taskLock();
    marker('a', kMoreUrgent);
    EXPECT_EQ(order, "");
    // Blocking suspends the lock and lets a run. Both levels are back when the delay returns, so b
    // needs two unlocks.
    taskDelay(1);
    EXPECT_EQ(order, "a");
    marker('b', kMoreUrgent);
    taskUnlock();
    EXPECT_EQ(order, "a");
    taskUnlock();
    EXPECT_EQ(order, "ab");
}

TEST_F(Kernel, ABlockedTaskCanBeSuspendedOrDeleted)
{
    // The more urgent of the two waiters. If deletion left it in the semaphore's queue, it would
    // swallow the give meant for the other.
    const TaskId deleted = waiter('x', kMoreUrgent - 1);
    const TaskId suspended = waiter('a', kMoreUrgent);
    ASSERT_EQ(taskDelete(deleted), kOk);
    EXPECT_EQ(taskIdVerify(deleted), kError);
    taskSuspend(suspended);
    // The suspended task receives the semaphore but cannot run until it is resumed.
    semGive(signal);
    EXPECT_EQ(order, "");
    taskResume(suspended);
    EXPECT_EQ(order, "a");
}

TEST_F(Kernel, AMutexLendsPriorityAndDefersDeletion)
{
    const SemId mutex = semMCreate();
    const TaskId holder = spawn("holder", kLessUrgent, [&] {
        semTake(mutex, kWaitForever);
        taskDelay(50);
        order += "done";
        semGive(mutex);
        order += "too far";
    });
    // Lets the holder take the mutex and fall asleep with it before the rival asks.
    taskDelay(1);
    spawn("rival", kMoreUrgent, [&] { semTake(mutex, kWaitForever); });
    int priority = 0;
    taskPriorityGet(holder, &priority);
    EXPECT_EQ(priority, kMoreUrgent);
    // Does not return until the holder has given the mutex back. The holder ends right there, so
    // "too far" is never added.
    EXPECT_EQ(taskDelete(holder), kOk);
    EXPECT_EQ(order, "done");
}

TEST_F(Kernel, AMinuteOfVirtualTimeIsExact)
{
    EXPECT_EQ(test::ticksTakenBy([&] { EXPECT_EQ(semTake(signal, 60'000), kError); }), 60'000U);
    EXPECT_EQ(errnoGet(), S_objLib_OBJ_TIMEOUT);
}

TEST_F(Kernel, APollingLoopDoesNotFreezeTheClockUnlessInterruptsAreLocked)
{
    const auto give = [](void* semaphore) { semGive(*static_cast<SemId*>(semaphore)); };
    // The tick count still advances under the lock, or the loop could not end, but the watchdog
    // due after 2 ticks has to wait for intUnlock.
    const int key = intLock();
    wdStart(wdCreate(), 2, give, &signal);
    for (const std::uint32_t start = tickGet(); tickGet() - start < 5;)
        ASSERT_EQ(semTake(signal, kNoWait), kError);
    intUnlock(key);
    EXPECT_EQ(semTake(signal, kNoWait), kOk);
}

TEST_F(Kernel, TimeSlicingSharesTheProcessorAmongEquals)
{
    // Each loop below spins for 12 ticks, just over one slice of 10, so an equal task gets exactly
    // one chance to run.
    kernelTimeSlice(10);
    marker('a', test::kTestPriority);
    for (const std::uint32_t start = tickGet(); tickGet() - start < 12;) {
    }
    EXPECT_EQ(order, "a");

    // The clock jumps over the delay; the slice begins when the task has the processor again.
    taskDelay(100);
    marker('b', test::kTestPriority);
    EXPECT_EQ(order, "a");
    for (const std::uint32_t start = tickGet(); tickGet() - start < 12;) {
    }
    EXPECT_EQ(order, "ab");
}

TEST_F(Kernel, AFullQueueKeepsItsSendersInOrder)
{
    const MsgQId queue = msgQCreate(2, 1, Queueing::fifo);
    // The queue holds two messages: b goes in, a goes ahead of it as urgent, and c blocks the
    // sender.
    spawn("sender", kMoreUrgent, [=] {
        msgQSend(queue, "b", 1, kWaitForever);
        msgQSend(queue, "a", 1, kWaitForever, MsgPriority::urgent);
        msgQSend(queue, "c", 1, kWaitForever);
    });
    // Refused even though this caller does not wait: c is already in line for the next free place.
    EXPECT_EQ(msgQSend(queue, "x", 1, kNoWait), kError);
    // Receiving a frees the place that c then takes. The loop ends when the queue is empty and the
    // receive fails.
    for (char mark = 0; msgQReceive(queue, &mark, 1, kNoWait) == 1;)
        order += mark;
    EXPECT_EQ(order, "abc");
}

TEST_F(Kernel, EachTaskHasItsOwnErrorNumber)
{
    errnoSet(7);
    // Runs to its end before errnoGet is called, so a shared error number would read 9.
    spawn("other", kMoreUrgent, [] { errnoSet(9); });
    EXPECT_EQ(errnoGet(), 7);
}

TEST_F(Kernel, AHostDescriptorWakesItsTask)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_FALSE(host::awaitHostFd(ends[0], POLLIN, 2));
    // Less urgent than the test, so the byte is written only once the wait below has really
    // blocked.
    spawn("peer", kLessUrgent, [&] { EXPECT_EQ(::write(ends[1], "x", 1), 1); });
    EXPECT_TRUE(host::awaitHostFd(ends[0], POLLIN, kWaitForever));
}

TEST_F(Kernel, EndedTasksGiveTheirStacksBack)
{
    const std::uint32_t before = memInfoGet().bytesFree;
    for (int i = 0; i < 2000; ++i)
        ASSERT_NE(marker('a', kMoreUrgent), TaskId::none);
    EXPECT_EQ(memInfoGet().bytesFree, before);
}

TEST(Heap, BlocksComeBackZeroFilledAndRunOutQuietly)
{
    for (int round = 0; round < 100; ++round) {
        for (const std::size_t size : {1, 100'000, 1'000'001}) {
            auto* block = static_cast<char*>(os::calloc(1, size));
            ASSERT_EQ(block[0] | block[size / 2] | block[size - 1], 0);
            // Fills the block with a pattern, so that a later round would notice memory handed out
            // again without being cleared.
            std::memset(block, 0xA5, size);
            os::cfree(block);
        }
    }
    EXPECT_EQ(memInfoGet().bytesInUse, 0U);
    EXPECT_EQ(os::calloc(1, host::kArenaSize), nullptr);
    // The product wraps to 2 bytes, so the multiplication must be checked before anything is
    // allocated.
    EXPECT_EQ(os::calloc(SIZE_MAX / 2 + 2, 2), nullptr);
}

TEST(AddressSpace, OnlyWholeRangesOfRealMemoryCanBeReached)
{
    std::uint8_t flash[16]{};
    // The window ends exactly at the top of the 32-bit address space, where start plus length
    // wraps to 0 for a range that is still valid.
    host::addWindow(0xFFFFFFF0, flash, host::Access::readOnly);
    const auto block = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(os::calloc(1, 10)));

    EXPECT_EQ(readableMemory(0xFFFFFFFC, 4), &flash[12]);
    EXPECT_EQ(readableMemory(0xFFFFFFFC, 5), nullptr);
    EXPECT_EQ(writableMemory(0xFFFFFFF0, 1), nullptr);
    // The block has 10 bytes: 8 from offset 2 just fit and 9 do not, so its exact size counts, not
    // a rounded one.
    EXPECT_NE(writableMemory(block + 2, 8), nullptr);
    EXPECT_EQ(readableMemory(block + 2, 9), nullptr);
    // In 32 bits the end would wrap to below the start and look harmless.
    EXPECT_EQ(readableMemory(kNvramStart + 4, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(readableMemory(0, 1), nullptr);
}

} // namespace
