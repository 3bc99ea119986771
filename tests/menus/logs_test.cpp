/*
 * Checks what the menus report when they start, which lines the logger keeps, and how the rings
 * behind the event and login logs fill, survive and recover. The Logs tests bring up the whole
 * system through start() and read the log back with logLines(). The Rings tests load just a
 * configuration and call allocateRing themselves, so that they can fill a ring or damage its
 * header directly.
 */
#include "foundation/config/partitions.h"
#include "foundation/database/tables.h"
#include "foundation/time/clock.h"
#include "menus/logs/capture.h"
#include "tests/menus/running_menus.h"
#include "tests/support/process.h"
#include "tests/support/shell.h"

namespace korva::test {
namespace {

using menus::allocateRing;
using testing::ElementsAre;
using testing::IsSupersetOf;

using Logs = RunningMenus;

TEST_F(Logs, TheStartReportsDuplicatePortsAndOldSizes)
{
    // A disabled record must not count as a duplicate: the fourth record has the same port and
    // name and still has to start. The "#2" and "#6" in the messages are positions in this list,
    // and the buffer size 3 is what portRecord puts into soeEntries.
    auto disabled = portRecord(3, "VLX3");
    disabled.enabled = 0;
    start({portRecord(1, "VLX0"), portRecord(2, "VLX0"), disabled, portRecord(3, "VLX3"), portRecord(36, "VLX4"),
           portRecord(36, "VLX5")},
          {tableOf("Q935MCFG", std::vector{menus::BufferSizes{2, 20, 10, 10, 0}})});
    EXPECT_THAT(logLines(), IsSupersetOf({"VRII P1: E500: Duplicate Task Name: #2-'VLX0' - Not Started",
                                          "VRII P1: E503: Duplicate Comm Port: #6-'VLX5' - Not Started",
                                          "VRII P1: I8: RADIUS is not configured",
                                          "VRII P1: I101: Using SOE buff size 3 from old Q935_CFG ver"}));
    EXPECT_EQ(p2vIsTaskRunning("VLX3"), 1);
    EXPECT_EQ(p2vIsTaskRunning("VLX5"), 0);
}

TEST_F(Logs, TheLoggerKeepsTheNewestLinesAndCanBeTrimmed)
{
    start({portRecord(1, "VLX0")});
    for (int line = 1; line <= 12; ++line)
        velmoris_logger("line %d", line);
    EXPECT_EQ(logLines().front(), "VxWs P1: line 3");

    EXPECT_EQ(vr_logger_adjust(kLoggerDropThrough, 10, 0), kNoLoggerEntry);
    EXPECT_EQ(vr_logger_adjust(kLoggerDropThrough, 8, 0), 0);
    runProcess("APPL", 100, [] { velmoris_logger("%s", std::string(100, 'x').c_str()); });
    // A line refused in service mode must not be stored either, which the final list shows. That
    // list also shows the hundred characters cut to 60 after the prefix.
    systemState() |= kStateServiceMode;
    EXPECT_EQ(velmoris_logger("in service mode"), kLoggerUnavailable);
    EXPECT_THAT(logLines(), ElementsAre("VxWs P1: line 12", "APPL P1: " + std::string(60, 'x')));
}

TEST_F(Logs, AMasterWithoutItsPortSaysSoAndLeavesTheOthersRunning)
{
    Peer terminal(1);
    // The process for port 35 suspends itself, and the login on port 1 proves that the other one
    // goes on.
    start({portRecord(35, "VLX0"), portRecord(1, "VLX1")});
    EXPECT_THAT(runCommand("el /p").output, testing::HasSubstr("VRII Suspend: N0 File:modem.cpp"));
    logIn(terminal);
}

TEST(Rings, AFullOneOverwritesOrStopsAndAnEmptyOneTakesNothing)
{
    loadConfiguration();
    // Fills a ring with points 1 to 5 and returns what is left, oldest first. With three places a
    // wrapping ring ends with 3, 4, 5 and a stopping one with 1, 2, 3.
    const auto pointsAfterFiveChanges = [](const menus::BufferSpec& layout) {
        SoeRing& ring = *allocateRing<SoeRing>(layout);
        for (std::uint32_t point = 1; point <= 5; ++point) {
            win_event_data event{.point = point, .time = rtc_counter(), .value = 1};
            menus::q935_soe(toAddress(&ring), menus::kSoeEvent, &event);
        }
        std::vector<std::uint32_t> points;
        for (int index = 0; index < ring.size(); ++index)
            points.push_back(ring[index].point);
        return points;
    };
    EXPECT_THAT(pointsAfterFiveChanges({"WRAPS", 3}), ElementsAre(3, 4, 5));
    EXPECT_THAT(pointsAfterFiveChanges({.name = "STOPS", .capacity = 3, .stopWhenFull = true}), ElementsAre(1, 2, 3));
    EXPECT_THAT(pointsAfterFiveChanges({"NONE", 0}), ElementsAre());
}

TEST(Rings, OneInNvramOutlastsARestartUnlessItsHeaderIsDamaged)
{
    loadConfiguration();
    const menus::BufferSpec layout{"VRLGIDLG", 10, true};
    allocateRing<LoginRing>(layout)->append({.userName = "ann"});
    restartConfiguration();
    // The ring has to be looked up again after the restart; the same name and layout must find the
    // old entry.
    LoginRing* ring = allocateRing<LoginRing>(layout);
    ASSERT_EQ(ring->size(), 1);
    EXPECT_STREQ((*ring)[0].userName, "ann");

    // Each header breaks a different rule: a capacity other than the layout's 10, an 11 where
    // there are 10 places, a negative number, and all zeros. Allocation must then hand out an
    // empty ring of the right capacity.
    for (const vr_ring_header damaged : {vr_ring_header{9999, 1, 0}, {10, 11, 0}, {10, 1, -1}, {0, 0, 0}}) {
        ring->header = damaged;
        ring = allocateRing<LoginRing>(layout);
        EXPECT_EQ(std::pair(ring->capacity(), ring->size()), std::pair(10, 0));
    }
}

TEST(Rings, TheUserEventsOfAnEarlierReleaseAreRedimensioned)
{
    loadConfiguration();
    TID* table = nullptr;
    create_table(nullptr, 20, 52, NVRAM_TBL, "VRUSREVT", &table);
    // The old table has 20 * 52 = 1040 bytes, which hold seven records of 132; less one, that
    // leaves a capacity of 6 and not the requested 10. The table is reshaped in place, so the old
    // pointer shows the new record size.
    EXPECT_EQ(allocateRing<UserEventRing>({"VRUSREVT", 10, true})->capacity(), 20 * 52 / 132 - 1);
    EXPECT_EQ(table->record_size, 132);
}

} // namespace
} // namespace korva::test
