/*
 * Checks calendar arithmetic, the running clock, its delayed copying to the board clock, and the
 * ordered time lists. The calendar tests are pure calculation. The clock tests set a time and let
 * it pass with pause_p, so their results depend on the order and length of the pauses. Writes to
 * the board clock are seen only through console messages, which is why korvaDbg is set before
 * p2vLibInit.
 */
#include "foundation/executive/process.h"
#include "foundation/support/text.h"
#include "foundation/system/debug.h"
#include "foundation/time/clock.h"
#include "foundation/time/time_list.h"
#include "tests/support/console.h"

#include <gtest/gtest.h>

using namespace korva;

namespace {

std::string text(const Moment& m)
{
    return formatted("%04d-%02d-%02d %02d:%02d:%02d.%03u", m.date.year.value(), m.date.month, m.date.day, m.time.hour,
                     m.time.minute, m.time.second, m.milliseconds);
}

TEST(Calendar, ShiftsCarryAcrossMonthsYearsAndLeapDays)
{
    constexpr std::uint32_t kDay = 86'400'000;
    // Thirty days are 2,592,000,000 ms, which fits only an unsigned 32-bit shift. Going back from
    // 1 March reaches 31 January in 2024, with its 29 February, but 30 January in 2023. The year
    // 2100 is no leap year.
    const std::tuple<Date, std::uint32_t, const char*> earlier[] = {
        {{2024, 3, 1}, 30 * kDay, "2024-01-31 00:00:00.000"},
        {{2023, 3, 1}, 30 * kDay, "2023-01-30 00:00:00.000"},
        {{2024, 1, 1}, 1, "2023-12-31 23:59:59.999"},
        {{2100, 3, 1}, kDay, "2100-02-28 00:00:00.000"},
    };
    for (const auto& [date, shift, expected] : earlier) {
        Moment moment{date};
        adjust_backward(shift, &moment.date, &moment.time, &moment.milliseconds);
        EXPECT_EQ(text(moment), expected);
        adjust_forward(shift, &moment.date, &moment.time, &moment.milliseconds);
        EXPECT_EQ(moment, Moment{date});
    }

    Date date{2016, 2, 28};
    // The date is changed in place. Its word holds the year in the upper half, then month and day:
    // 0x07E0 is 2016 and 0x1D is 29.
    EXPECT_EQ(add_days_to_date(&date, 1)->word(), 0x07E0021DU);
    // 29 February is day 60, and 60 + 307 = 367 is one more than 2016 has.
    EXPECT_EQ(add_days_to_date(&date, 307)->word(), 0x07E10101U);
}

TEST(Calendar, DaysOfTheYearConvertBothWays)
{
    const std::array<int, 4> cases[] = {{2016, 12, 31, 366}, {2015, 12, 31, 365}, {2000, 2, 29, 60}, {2016, 3, 1, 61}};
    int month = 0;
    int day = 0;
    for (const auto& known : cases) {
        EXPECT_EQ(monthday_to_julian(known[0], known[1], known[2]), known[3]);
        EXPECT_EQ(julian_to_monthday(known[3], known[0], &month, &day), 1);
        EXPECT_EQ(std::pair(month, day), std::pair(known[1], known[2]));
    }
    // Zero marks a date that does not exist; 1900 was no leap year.
    EXPECT_EQ(monthday_to_julian(1900, 2, 29), 0);
    EXPECT_EQ(monthday_to_julian(2016, 13, 1), 0);
    EXPECT_EQ(julian_to_monthday(366, 2015, &month, &day), 0);
}

TEST(Clock, RunsOnFromWhatWasSetAndDatesCounterReadings)
{
    ASSERT_EQ(_set_t({2024, 2, 28}, {0, 23, 59, 59}, 250), p2vStatus::ok);
    const std::uint32_t then = rtc_counter();
    pause_p(1000);
    EXPECT_EQ(text(currentMoment()), "2024-02-29 00:00:00.250");

    Moment stamp{};
    std::uint16_t milliseconds = 0;
    // 300 ms before the reading taken at 23:59:59.250, although the clock has moved on since.
    convert_counter(then - 300, &stamp.date, &stamp.time, &milliseconds);
    stamp.milliseconds = milliseconds;
    EXPECT_EQ(text(stamp), "2024-02-28 23:59:58.950");

    time_adjust(-251);
    EXPECT_EQ(_set_t({}, {}, 0), p2vStatus::failed);
    // Going back 251 ms from .250 crosses midnight again, and the rejected setting left the clock
    // alone.
    EXPECT_EQ(text(currentMoment()), "2024-02-28 23:59:59.999");
}

TEST(Clock, ABurstOfSettingsWritesTheBoardClockAtOnceAndAMinuteAfterTheLast)
{
    const std::string write = "rtcUpdateTask: setting RTC\n";
    korvaDbg = kDebugExecutive;
    p2vLibInit();
    // The settings fall at 0, 2, 4, 6 and 8 seconds, and the loop ends at 10. Only the first is
    // written at once.
    for (int setting = 0; setting < 5; ++setting) {
        _set_t({2024, 1, 1}, {}, 0);
        pause_p(2000);
    }
    EXPECT_EQ(test::takeConsoleOutput(), write);
    // This ends 59 seconds after the last setting and the next pause 61 seconds after it, so the
    // write falls in between.
    EXPECT_EQ(test::outputOf([] { pause_p(57'000); }), "");
    EXPECT_EQ(test::outputOf([] { pause_p(2000); }), write);
    EXPECT_EQ(test::outputOf([] { pause_p(600'000); }), "");
}

TEST(Clock, ABoardClockThatRefusedATimeIsStillWrittenWithTheNext)
{
    korvaDbg = kDebugExecutive;
    p2vLibInit();
    // The clock takes this year, but the board clock refuses it. The failure must not block the
    // write for the next setting.
    _set_t({10000, 1, 1}, {}, 0);
    pause_p(1000);
    EXPECT_EQ(test::takeConsoleOutput(), "rtcUpdateTask: setting RTC\nrtcUpdateTask: qfxRtcDateTimeSet() fails\n");
    _set_t({2024, 1, 1}, {}, 0);
    EXPECT_EQ(test::outputOf([] { pause_p(61'000); }), "rtcUpdateTask: setting RTC\n");
}

TEST(TimeLists, KeepTheirOrderAcrossTheCountersWrap)
{
    // Order follows the difference between times: 7 is 23 ticks after 0xFFFFFFF0 across the wrap,
    // so node 1 comes first. Nodes 0 and 2 share a time and keep their order of insertion.
    tlist_node nodes[] = {{.time = 10}, {.time = 0xFFFFFFF0}, {.time = 10}, {.time = 7}, {.time = 8}};
    TimeListLink head = nullptr;
    TimeListLink spare = nullptr;
    std::uint8_t flag = 1;
    for (tlist_node& node : nodes)
        TL_insert_tlist(&flag, &head, &node);
    // Node 4 sits in the middle of the list, between nodes 3 and 0, when it is taken out.
    TL_put_free_tlist(&flag, &spare, TL_remove_tlist(&flag, &nodes[4]));

    std::string order;
    // The removal is given only the node, yet it must advance head, or this loop would not end.
    while (head)
        order += std::to_string(TL_remove_tlist(&flag, head) - nodes);
    EXPECT_EQ(order, "1302");
    EXPECT_EQ(TL_get_free_tlist(&flag, &spare, true), &nodes[4]);
    EXPECT_EQ(TL_get_free_tlist(&flag, &spare, false), nullptr);
}

} // namespace
