/*
 * Exercises exchanges, events, semaphores, the directory shared by partitions, and the requests
 * that log an error and signal ROOT. Most tests load a configuration first through the fixture,
 * then start processes that block in a call and let the test's own process look at the effects.
 * Variables captured by reference carry results back, so they are declared before the process that
 * writes them.
 */
#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/config/system_pointers.h"
#include "foundation/executive/directory.h"
#include "foundation/executive/events.h"
#include "foundation/executive/listings.h"
#include "foundation/executive/semaphore.h"
#include "foundation/memory/heap.h"
#include "foundation/support/text.h"
#include "foundation/system/error_log.h"
#include "foundation/system/requests.h"
#include "os/memory.h"
#include "tests/support/board.h"
#include "tests/support/configuration.h"
#include "tests/support/console.h"
#include "tests/support/doubles/logger.h"
#include "tests/support/kernel.h"
#include "tests/support/process.h"

#include <gmock/gmock.h>

#include <algorithm>

using namespace korva;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

p2vMsg numbered(std::uint32_t value)
{
    return {{}, {value}};
}

Xid exchange(p2vName name, std::uint32_t flags = 0, int depth = 0)
{
    Xid xid{};
    EXPECT_EQ(create_x(name, flags, depth, &xid), p2vStatus::ok);
    return xid;
}

std::vector<std::uint32_t> drain(Xid xid)
{
    std::vector<std::uint32_t> values;
    // Asks without waiting, so the loop ends at the first request that finds nothing. The messages
    // are consumed, and a second drain gives an empty list.
    for (p2vMsg message{}; req_x(xid, &message, kDoNotWait, 0) == p2vStatus::ok;)
        values.push_back(message.payload[0]);
    return values;
}

std::string errorLog()
{
    std::string lines;
    // Follows the records from the system pointer in list order. Without any record the result is
    // an empty string.
    for (auto* record = fromAddress<kernel_error_rec>(systemPointer(kSysErrorLog)); record; record = record->next)
        lines.append(fieldText(record->text)).append("\n");
    return lines;
}

struct Executive : ::testing::Test {
    Executive()
    {
        test::loadConfiguration();
        p2vLibInit();
    }
};

TEST_F(Executive, AJammedMessageOvertakesAndAFullExchangeRefusesTheImpatient)
{
    const Xid xid = exchange("MAIL", kExchangeLimited, 3);
    send_x(xid, numbered(1));
    send_x(xid, numbered(2));
    // The exchange now holds its limit of three. The jammed message went to the front, which is
    // why the drain below gives 3, 1, 2.
    jam_x(xid, numbered(3));
    EXPECT_EQ(send_x_timeout(xid, numbered(4), os::kNoWait), p2vStatus::exchangeFull);
    // A sender that is ready to wait gets `failed` when its 5 ticks are over, not the
    // `exchangeFull` of one that does not wait.
    EXPECT_EQ(send_x_timeout(xid, numbered(4), 5), p2vStatus::failed);
    EXPECT_THAT(test::outputOf(showPsosXchg), HasSubstr(" MAIL           00000002      3   "));
    EXPECT_THAT(drain(xid), ElementsAre(3, 1, 2));

    p2vMsg message{};
    EXPECT_EQ(req_x(xid, &message, kDoNotWait, 0), p2vStatus::unavailable);
    EXPECT_EQ(test::ticksTakenBy([&] { EXPECT_EQ(req_x(xid, &message, kWait, 10), p2vStatus::timeout); }), 10U);
}

TEST_F(Executive, ABroadcastReachesEveryWaiterAndDeletionReleasesThem)
{
    const Xid xid = exchange("MAIL");
    int received = 0;
    for (int i = 0; i < 3; ++i) {
        test::startProcess("WAIT", 200, [&] {
            // Each waiter counts a message and asks again, so it is blocked once more when the
            // exchange is deleted. That request then fails, ends the loop and logs one line per
            // waiter.
            for (p2vMsg message{}; J674_Req_X("WAIT", xid, &message, true) == p2vStatus::ok;)
                ++received;
        });
    }
    int sent = 0;
    int waiting = 0;
    EXPECT_EQ(liber_x(xid, numbered(1), 0, &sent, &waiting), p2vStatus::ok);
    EXPECT_THAT((std::vector{sent, waiting, received}), ElementsAre(3, 3, 3));

    EXPECT_EQ(delete_x(xid), p2vStatus::ok);
    EXPECT_THAT(test::takeLoggedLines(), ::testing::SizeIs(3));
    // An identifier that was valid once gives `failed`, whereas `Xid::none` gives `badId`.
    EXPECT_EQ(send_x(xid, numbered(1)), p2vStatus::failed);
    EXPECT_EQ(delete_x(xid), p2vStatus::failed);
    EXPECT_EQ(send_x(Xid::none, numbered(1)), p2vStatus::badId);
}

TEST_F(Executive, EventsThatWereNotAskedForStayPending)
{
    test::runProcess("WAIT", 200, [] {
        std::uint32_t received = 0;
        // Sets bits 0 and 4. Waiting for both 0 and 1 times out and must leave bit 0 pending; the
        // next wait takes it, so asking for it again finds nothing. Bit 4 is still there at the
        // end.
        signal_v(ownPid(), 0x11);
        EXPECT_EQ(wait_v(0x3, kAllEvents, 5, &received), p2vStatus::timeout);
        EXPECT_EQ(wait_v(0x3, kAnyEvent, kNoTimeLimit, &received), p2vStatus::ok);
        EXPECT_EQ(received, 0x1U);
        EXPECT_EQ(get_v(0x1, kAnyEvent, &received), p2vStatus::unavailable);
        EXPECT_EQ(get_v(0x10, kAllEvents, &received), p2vStatus::ok);
    });
}

TEST_F(Executive, ASemaphoreIsSharedByNameAndCount)
{
    Sid first{};
    Sid second{};
    EXPECT_EQ(sm_create("LOCK", 0, 0, &first), p2vStatus::badId);
    ASSERT_EQ(sm_create("LOCK", 1, 0, &first), p2vStatus::ok);
    // The count is part of the match: another count for a known name is refused and clears the
    // result, while the same count gives the existing semaphore.
    EXPECT_TRUE(sm_create("LOCK", 2, 0, &second) == p2vStatus::badId && second == Sid::none);
    EXPECT_TRUE(sm_create("LOCK", 1, 0, &second) == p2vStatus::ok && second == first);

    EXPECT_EQ(sm_p(first, kWait, kNoTimeLimit), p2vStatus::ok);
    EXPECT_THAT(test::outputOf(p2vSemShow), HasSubstr("-taken \n"));
    // A semaphore that is taken also answers `badId`, with or without a wait, so this status does
    // not prove that the identifier is wrong.
    EXPECT_EQ(sm_p(first, kDoNotWait, kNoTimeLimit), p2vStatus::badId);
    EXPECT_EQ(test::ticksTakenBy([&] { EXPECT_EQ(sm_p(first, kWait, 5), p2vStatus::badId); }), 5U);
    sm_v(first);
    EXPECT_EQ(sm_p(first, kDoNotWait, 0), p2vStatus::ok);
    sm_delete(first);
    EXPECT_EQ(sm_v(first), p2vStatus::badId);
}

TEST_F(Executive, TheDirectoryReachesAnotherPartitionUntilTheOwnerIsGone)
{
    test::loadConfiguration("partitions 2");
    Xid xid{};
    Pid processHandle{};
    const auto owner = [&] {
        xid = exchange("MAIL");
        t_ident({}, 0, &processHandle);
        // Keeps the owner alive while the test uses its directory entries; the event sent below
        // ends it.
        wait_v(1, kAnyEvent, kNoTimeLimit, nullptr);
    };
    test::startProcess("OWNR", 200, owner, 1);

    Xid exchangeHandle{};
    // Nodes count from 1 and partitions from 0, so the owner in partition 1 is found at node 2.
    EXPECT_EQ(q_ident("MAIL", 1, &exchangeHandle), p2vStatus::failed);
    ASSERT_EQ(q_ident("MAIL", 2, &exchangeHandle), p2vStatus::ok);
    EXPECT_EQ(q_send(exchangeHandle, numbered(7)), p2vStatus::ok);
    EXPECT_THAT(drain(xid), ElementsAre(7));
    // A plain exchange identifier is not a directory handle, even for the same exchange.
    EXPECT_EQ(q_send(xid, numbered(7)), p2vStatus::badId);

    EXPECT_EQ(ev_send(processHandle, 1), p2vStatus::ok);
    delete_x(xid);
    EXPECT_EQ(global_kerndir_ptr->processes[0].node, call_out_entry::kFree);
    EXPECT_EQ(global_kerndir_ptr->exchanges[0].node, call_out_entry::kFree);
    EXPECT_EQ(ev_send(processHandle, 1), p2vStatus::badId);
}

TEST_F(Executive, AFullDirectoryIsAFailureThatStopsTheCaller)
{
    test::loadConfiguration("partitions 2");
    int created = 0;
    const Pid greedy = test::startProcess("MANY", 200, [&] {
        for (;; ++created)
            exchange("MAIL");
    });
    // The 2049th creation does not return: its caller is suspended inside it, so the count stays
    // at 2048.
    EXPECT_EQ(created, 2048);
    EXPECT_EQ(status_p(greedy), kProcessSuspended);
    EXPECT_THAT(errorLog(), HasSubstr("FAIL request, Part:01, ApplID:{1}GXID   Code:0000"));
}

TEST_F(Executive, AFullDirectoryFailsTheCreationWhenTheFailureRequestReturns)
{
    test::loadConfiguration("partitions 2");
    systemState() |= kStateServiceMode;
    test::runProcess("MANY", 200, [] {
        Xid newest{};
        int exchanges = 0;
        // The bound of 2100 ends the loop even if the directory never reports that it is full.
        // `newest` changes on success alone, and the later attach by name must find that exchange
        // among the many called MAIL.
        for (Xid xid{}; exchanges < 2100 && create_x("MAIL", 0, 0, &xid) == p2vStatus::ok; ++exchanges)
            newest = xid;
        EXPECT_EQ(exchanges, 2048);
        // Starts at 1 so that the reset to `Xid::none` by the failed creation can be seen.
        Xid xid{1};
        EXPECT_EQ(create_x("MAIL", 0, 0, &xid), p2vStatus::failed);
        EXPECT_EQ(xid, Xid::none);
        EXPECT_EQ(attach_x("MAIL", &xid), p2vStatus::ok);
        EXPECT_EQ(xid, newest);

        Pid pid{1};
        int processes = 0;
        while (processes < 1100 && spawn_p("KIDS", 0, 100, 0x01000100, nullptr, &pid) == p2vStatus::ok)
            ++processes;
        EXPECT_LT(processes, 1024);
        EXPECT_EQ(pid, Pid::none);
        std::uint32_t status = 0;
        ASSERT_EQ(ident_p("KIDS", &pid, &status), p2vStatus::ok);
        EXPECT_TRUE(std::ranges::any_of(global_kerndir_ptr->processes,
                                        [pid](const call_out_entry& entry) { return entry.id == number(pid); }));
    });
    EXPECT_TRUE(systemState() & kStateDisabled);
}

TEST_F(Executive, RequestsAreLoggedAndReachRoot)
{
    // Nobody called ROOT exists yet, and the request gives 1. It is logged all the same: the last
    // check finds its code 0012.
    EXPECT_EQ(system_active("APPL", 0x12), 1);
    std::vector<std::uint32_t> heard;
    test::startProcess("ROOT", 250, [&] {
        for (std::uint32_t events = 0; wait_v(0xE00, kAnyEvent, kNoTimeLimit, &events) == p2vStatus::ok;)
            heard.push_back(events);
    });
    EXPECT_EQ(system_active("APPL", 1), 0);
    EXPECT_EQ(system_service("APPL", 2), 0);
    const Pid failed = test::startProcess("APPL", 200, [] { system_service_panic("APPL", 3); });
    // Resuming the process after its panic must not let it go on: it is found suspended again
    // below.
    resume_p(failed);

    EXPECT_THAT(heard, ElementsAre(0x800, 0x200, 0x400));
    EXPECT_EQ(status_p(failed), kProcessSuspended);
    EXPECT_TRUE(systemState() & kStateDisabled);
    EXPECT_EQ(fieldText(fromAddress<nvhead>(kConfigBase)->start.userflag), "PANI");
    EXPECT_THAT(errorLog(), HasSubstr(">ACTIVE request, Part:00, ApplID:APPL      Code:0012\n"));
}

TEST_F(Executive, AFailureRequestReturnsInServiceMode)
{
    systemState() |= kStateServiceMode;
    EXPECT_EQ(system_fail("APPL", 1), 1);
    EXPECT_TRUE(systemState() & kStateDisabled);
}

TEST_F(Executive, ThePanicMarkStaysInConfigurationMemory)
{
    test::loadConfiguration("partitions 2");
    // After the panic the block must still read 0, which shows that the mark is not written
    // through the address in eprom_base.
    const auto block = makeOnHeap<be32>();
    globalHeader()->start.eprom_base = toAddress(block.get());
    test::startProcess("APPL", 200, [] { system_service_panic("APPL", 3); });
    EXPECT_EQ(*block, 0U);
}

TEST(BoardSwitch, IsPulledForAHundredTicksAndThenRead)
{
    const test::Board board;
    const auto controlBits = [] {
        return std::pair(*os::readableMemory(0xF8000676, 1), *os::readableMemory(0xF8000678, 1));
    };
    int result = 1;
    test::startProcess("PULL", 200, [&] { result = switch_pull(); });
    // Stops one tick short of the hundred, while the control bits are still set. The input byte is
    // changed in that gap, and the last tick lets switch_pull read it and clear the bits.
    pause_p(99);
    EXPECT_THAT(controlBits(), ::testing::Pair(0x40, 0x02));
    *os::writableMemory(0xF800067C, 1) = 0;
    pause_p(1);
    EXPECT_THAT(controlBits(), ::testing::Pair(0, 0));
    EXPECT_EQ(result, -1);
}

TEST_F(Executive, RootItselfCanAskForAReset)
{
    EXPECT_TRUE(test::reboots([] { test::runProcess("ROOT", 200, [] { system_reset("ROOT", 5); }); }));
    EXPECT_THAT(errorLog(), HasSubstr("RESET  request, Part:00, ApplID:ROOT      Code:0005"));
}

} // namespace
