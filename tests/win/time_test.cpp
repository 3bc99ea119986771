/*
 * Checks timers, the clock and a meter against exact ticks and moments. Timer callbacks go through
 * note, which appends the argument and the ticks since `origin` to the shared `runs`, so `origin`
 * is taken before the timers are added. The clock tests share a fixture that begins at noon on 28
 * February 2024; they set or shift the clock, then read currentMoment() and drain what a listening
 * client has heard. One timer test works on a bare queue with an invented counter value instead.
 */
#include "foundation/time/clock.h"
#include "tests/win/points.h"
#include "win/api/meter.h"
#include "win/time/timer_queue.h"

namespace korva::test {
namespace {

/// The argument of each timer that ran, and when.
std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
std::uint32_t origin;

void note(std::uint16_t, std::uint32_t argument)
{
    runs.emplace_back(argument, rtc_counter() - origin);
}

TEST(WinTimers, RunInTheOrderOfTheirExpiryUntilRemoved)
{
    startWin(twoOwners());
    origin = rtc_counter();
    // Timers 1 and 2 expire at the same tick, and the one added later is expected to run first.
    Q926_add_timer(win::kOneShot, 50, note, 1);
    Q926_add_timer(win::kOneShot, 50, note, 2);
    const std::uint16_t periodic = Q926_add_timer(win::kPeriodic, 20, note, 3);
    // With an interval of 0 the timer is expected to run once, at tick 0, although it is asked for
    // as periodic.
    Q926_add_timer(win::kPeriodic, 0, note, 4);
    Q926_add_timer(win::kOneShot, -1, note, 5);
    Q926_rm_timer(Q926_add_timer(win::kOneShot, 10, note, 6));
    Q926_rm_timer(999);
    // Only 1 asks for a periodic timer.
    Q926_add_timer(2, 30, note, 7);
    // Seventy ticks let number 3 run at 20, 40 and 60. It is removed before 80, and the long pause
    // afterwards would show a further run.
    pause_p(70);
    EXPECT_EQ(Q926_rm_timer(periodic), periodic);
    pause_p(1000);
    EXPECT_EQ(runs, (decltype(runs){{4, 0}, {3, 20}, {7, 30}, {3, 40}, {2, 50}, {1, 50}, {3, 60}}));
}

TEST(WinTimers, IdsWrapPastZero)
{
    startWin(twoOwners());
    // The loop variable is wider than an id: a 16-bit one would go from 65535 back to 0 and never
    // end the loop.
    for (unsigned expected = 1; expected <= 65535; ++expected)
        ASSERT_EQ(Q926_add_timer(
                      win::kOneShot, 0, [](std::uint16_t, std::uint32_t) {}, 0),
                  expected);
    EXPECT_EQ(Q926_add_timer(win::kOneShot, 0, note, 0), 1);
}

TEST(WinTimers, KeepTheirOrderAcrossTheCountersWrap)
{
    win::TimerQueue queue{};
    // This is 256 ticks before the wrap, so interval 255 expires at 0xFFFFFFFF, 256 at 0 and 300
    // at 44. Ordering by the bare expiry values would put 256 ahead of 1.
    constexpr std::uint32_t kNow = 0xFFFFFF00;
    for (const std::uint16_t interval : {512, 100, 256, 255, 300, 1, 2000})
        win::Q926_insque(queue, {.id = interval, .interval = interval}, kNow);
    // A late wake-up, beyond the wrap, finds those from before it due.
    win::Q926_insque(queue, {.id = 7, .interval = 7}, kNow + 260);

    std::vector<int> remaining;
    for (const win_timer_entry* timer = queue.head; timer; timer = timer->next)
        remaining.push_back(timer->remaining(kNow + 260));
    // Each value is the interval less the 260 ticks gone by, such as 1 - 260 = -259; the 7 was
    // added at the later moment and keeps its full interval.
    EXPECT_THAT(remaining, ElementsAre(-259, -160, -5, -4, 7, 40, 252, 1740));
}

class WinClock : public testing::Test {
protected:
    WinClock()
    {
        client.listen(win::kTimeSetEvent);
        _set_t({2024, 2, 28}, {0, 12, 0, 0}, 0);
    }

    // Members are initialised in the order of their declaration, so this has to stay above
    // `client` for the system to run before the client is made.
    bool started = (startWin(twoOwners()), true);
    WinClient client;
};

TEST_F(WinClock, RefusesWhatTheCalendarOrTheClockLacks)
{
    EXPECT_EQ(set_t({2024, 13, 1}, {}, 0), 1);
    EXPECT_EQ(set_t({2024, 2, 31}, {}, 0), 1);
    EXPECT_EQ(set_t({2023, 2, 29}, {}, 0), 1);
    EXPECT_EQ(set_t({10000, 1, 1}, {}, 0), 1);
    EXPECT_EQ(set_t({2024, 1, 1}, {0, 0, 0, 60}, 0), 2);
    // Milliseconds are a fraction of a second, not a carry into it, at task and at interrupt level alike.
    for (const std::uint32_t milliseconds : {1000U, 5000U, 70'000U, 0xFFFFFFFFU})
        EXPECT_EQ(set_t({2024, 1, 1}, {0, 1, 2, 3}, milliseconds), 2) << milliseconds;
    // A lambda without captures can become an os::Routine, and it can still reach a static
    // variable. It starts at 0, the result of success, so a routine that never ran fails the check
    // too.
    static int fromInterrupt = 0;
    const os::Routine setTooFine = [](void*) { fromInterrupt = set_t({2024, 1, 1}, {0, 1, 2, 3}, 1000); };
    os::wdStart(os::wdCreate(), 1, setTooFine, nullptr);
    pause_p(10);
    EXPECT_EQ(fromInterrupt, 2);
    EXPECT_EQ(_set_t({2024, 1, 1}, {0, 1, 2, 3}, 1000), p2vStatus::failed);
    EXPECT_EQ(set_t({1969, 1, 1}, {}, 0), win::kClockNotSet);
    EXPECT_THAT(client.takeHeard(), IsEmpty());
    EXPECT_EQ(currentMoment().date, (Date{2024, 2, 28}));
    EXPECT_EQ(set_t({9999, 12, 31}, {0, 23, 59, 59}, 0), 0);
    EXPECT_EQ(currentMoment().date, (Date{9999, 12, 31}));
}

TEST_F(WinClock, ASettingIsAppliedAndAnnounced)
{
    EXPECT_EQ(set_t({2025, 1, 30}, {0, 11, 59, 58}, 250), 0);
    EXPECT_EQ(currentMoment(), (Moment{{2025, 1, 30}, {0, 11, 59, 58}, 250}));
    const auto change = client.takeHeard().at(0).as<win_time_change>();
    EXPECT_EQ(change.milliseconds, -1750);
    // The bytes are year +1, month -1 (as 255) and day +2, which leads from 28 February 2024 to 30
    // January 2025.
    EXPECT_EQ(change.dateChange.word(), 0x0001FF02U);
    EXPECT_EQ(change.before.word(), 0x000C0000U);
}

TEST_F(WinClock, TheTimeThatARequestWaitedIsAdded)
{
    Pid setter{};
    ASSERT_EQ(ident_p(genApplID_p('Q', 926, '0', 3), &setter), p2vStatus::ok);
    // While this task is suspended the request waits. The 250 ms are then added to 23:59:59.900,
    // which ends 150 ms into the new year.
    suspend_p(setter);
    set_t({2024, 12, 31}, {0, 23, 59, 59}, 900);
    pause_p(250);
    resume_p(setter);
    EXPECT_EQ(currentMoment(), (Moment{{2025, 1, 1}, {}, 150}));
}

TEST_F(WinClock, ALargeCorrectionFromAnInterruptCountsOnlyWhenItPersists)
{
    const os::WdId interrupt = os::wdCreate();
    std::vector<std::size_t> applied;
    // Of 5, 6 and 5 in a row just the third is announced, while the 1 before them is announced at
    // once. set_t returns 0 for those held back as well.
    for (int correction : {1, 5, 6, 5, 5, 4, 5, -4}) {
        const os::Routine correct = [](void* by) {
            const Moment wanted = currentMoment().shifted(*static_cast<int*>(by));
            EXPECT_EQ(set_t(wanted.date, wanted.time, wanted.milliseconds), 0);
        };
        // The routine gets the address of the loop variable, so the pause must outlast the timer
        // before the next round changes it.
        os::wdStart(interrupt, 1, correct, &correction);
        pause_p(10);
        applied.push_back(client.takeHeard().size());
    }
    EXPECT_THAT(applied, ElementsAre(1, 0, 0, 1, 0, 0, 0, 1));
}

TEST_F(WinClock, IsShiftedByTheAdjustCommand)
{
    // One month on and one day back lead from 28 February to 27 March, and 500 ms before noon is
    // 11:59:59.500. The write also fills in `before` in the caller's own block, hence the
    // variable.
    win_time_change change{.milliseconds = -500, .dateChange = {0, 1, 255}, .userWord = 77};
    EXPECT_EQ(client.write(0x38_code, change), 0);
    EXPECT_EQ(currentMoment(), (Moment{{2024, 3, 27}, {0, 11, 59, 59}, 500}));
    EXPECT_EQ(change.before.hour, 12);
    EXPECT_EQ(client.takeHeard().at(0).as<win_time_change>().userWord, 77U);
}

TEST_F(WinClock, AnAdjustmentBeyondTheYearsOfSetTIsRefusedAndNotAnnounced)
{
    struct Case {
        Moment from;
        win_time_change change;
        std::optional<Moment> reached; ///< Nothing when refused.
    };
    const Case cases[] = {
        // The day back would be taken, but the five seconds after it would reach before the clock's first day.
        {{{1970, 1, 2}, {0, 0, 0, 1}}, {.milliseconds = -5000, .dateChange = {0, 0, 255}}, {}},
        {{{9999, 12, 31}, {0, 23, 59, 58}}, {.milliseconds = 1999}, Moment{{9999, 12, 31}, {0, 23, 59, 59}, 999}},
        {{{9999, 12, 31}, {0, 23, 59, 58}}, {.milliseconds = 2000}, {}},
        {{{9999, 12, 1}, {0, 12, 0, 0}}, {.dateChange = {0, 1, 0}}, {}},
        {{{2019, 6, 1}, {0, 12, 0, 0}}, {.dateChange = {20000, 0, 0}}, {}},
    };
    for (const auto& [from, wanted, reached] : cases) {
        SCOPED_TRACE(testing::PrintToString(from.date.word()));
        // _set_t is not announced to the client, so what is counted below comes from the write
        // alone.
        _set_t(from.date, from.time, from.milliseconds);
        win_time_change change = wanted;
        EXPECT_EQ(client.write(0x38_code, change), reached ? 0 : 0x2800);
        EXPECT_EQ(currentMoment().date, reached.value_or(from).date);
        if (reached) {
            EXPECT_EQ(currentMoment(), *reached);
        }
        EXPECT_THAT(client.takeHeard(), testing::SizeIs(reached ? 1 : 0));
    }
}

TEST_F(WinClock, ASettingThatTheWaitWouldCarryBeyondTheYearsOfSetTIsDropped)
{
    Pid setter{};
    ASSERT_EQ(ident_p(genApplID_p('Q', 926, '0', 3), &setter), p2vStatus::ok);
    suspend_p(setter);
    // The 0 means that the request was accepted. That the wait would carry it into the year 10000
    // shows later, and the caller is not told.
    EXPECT_EQ(set_t({9999, 12, 31}, {0, 23, 59, 59}, 900), 0);
    pause_p(250);
    resume_p(setter);
    pause_p(1);
    EXPECT_EQ(currentMoment().date, (Date{2024, 2, 28}));
    EXPECT_THAT(client.takeHeard(), IsEmpty());
}

TEST(WinMeter, KeepsTheLargestAndTheSum)
{
    win_meter meter{};
    // The span runs across the counter's wrap: 4 - 0xFFFFFFFE is 6 in 32 bits. The second one is
    // 12 - 10 = 2, so the largest stays the one from 5 ticks ago.
    q926_update_meter(&meter, 4, 0xFFFFFFFE);
    pause_p(5);
    q926_update_meter(&meter, 12, 10);
    EXPECT_THAT((std::array{+meter.count, +meter.last, +meter.largest, +meter.sum, rtc_counter() - meter.largestAt}),
                ElementsAre(2, 2, 6, 8, 5));
}

} // namespace
} // namespace korva::test
