/*
 * Keeps the system's time and the alarms that depend on it. At the fast pace uptime is
 * virtualTime, which grows with charged calls, with waits and by jumps to the next alarm;
 * otherwise it is read from the host's steady clock. Ticks and the calendar are derived from
 * uptime. When idle is called, it waits for or skips to the earliest alarm, then rings what is
 * due.
 */
#include "os/clock.h"

#include "platform/host/kernel/registry.h"
#include "platform/host/kernel/task.h"

#include <algorithm>
#include <cerrno>

using namespace std::chrono;

namespace host {
namespace {

constexpr microseconds kTick = microseconds(seconds(1)) / kTicksPerSecond;
constexpr microseconds kCostOfCall{1};

struct Clock {
    Pace pace = Pace::wallClock;
    steady_clock::time_point start;
    microseconds virtualTime{};
    microseconds followWallClockUntil{};
    microseconds calendarAtStart{};
    std::multimap<std::int64_t, Alarm*> alarms; ///< By the tick at which they are due.
};
// Never destroyed, since other objects cancel their alarms as the program ends.
Clock& state = *new Clock;

/// Virtual time passes as the host's does, but not beyond the limit.
void waitAlongWallClock(std::optional<microseconds> limit)
{
    const auto before = steady_clock::now();
    serveHostFds(limit);
    const auto waited = duration_cast<microseconds>(steady_clock::now() - before);
    state.virtualTime += limit ? std::min(waited, *limit) : waited;
}

// At the fast pace time is skipped only when an alarm is set, no task waits for the outside, the
// stretch to follow is over and no descriptor is ready. With an alarm 50 ms away and 20 ms left to
// follow, one call waits up to 20 ms, and a later one jumps the remaining 30.
void passTime(std::optional<microseconds> untilAlarm)
{
    if (state.pace == Pace::wallClock)
        serveHostFds(untilAlarm);
    else if (!untilAlarm || anyTaskWaitsForOutside())
        waitAlongWallClock(untilAlarm);
    else if (state.virtualTime < state.followWallClockUntil)
        waitAlongWallClock(std::min(*untilAlarm, state.followWallClockUntil - state.virtualTime));
    else if (!serveHostFds(microseconds::zero()))
        state.virtualTime += *untilAlarm;
}

Registry<os::WdId, Alarm> timers;

} // namespace

struct AlarmClock {
    static void ring(Alarm& alarm)
    {
        // Removes the entry before the action runs, so that ringDueAlarms does not meet it again.
        alarm.cancel();
        // The action may restart the alarm, or destroy it.
        const std::function<void()> action = std::move(alarm.action_);
        action();
    }
};

void Alarm::start(std::int64_t ticks, std::function<void()> action)
{
    cancel();
    action_ = std::move(action);
    // At least one tick ahead, so an alarm that restarts itself in its action is not due again in
    // the same round of ringDueAlarms, which would then never end. Alarms for the same tick ring
    // in the order they were started, as a multimap puts equal keys last.
    entry_ = state.alarms.emplace(currentTick() + std::max<std::int64_t>(ticks, 1), this);
    running_ = true;
}

void Alarm::cancel()
{
    if (running_)
        state.alarms.erase(entry_);
    running_ = false;
}

std::int64_t Alarm::ticksLeft() const
{
    return running_ ? std::max<std::int64_t>(entry_->first - currentTick(), 0) : 0;
}

void startClock(Pace pace)
{
    state.pace = pace;
    state.start = steady_clock::now();
}

microseconds uptime()
{
    return state.pace == Pace::fast ? state.virtualTime
                                    : duration_cast<microseconds>(steady_clock::now() - state.start);
}

std::int64_t currentTick()
{
    return uptime() / kTick;
}

void chargeForCall()
{
    state.virtualTime += kCostOfCall;
}

void followWallClockFor(int ticks)
{
    // A shorter request does not cut short a longer one that is still running.
    state.followWallClockUntil = std::max(state.followWallClockUntil, state.virtualTime + ticks * kTick);
}

void ringDueAlarms()
{
    const std::int64_t now = currentTick();
    while (!state.alarms.empty() && state.alarms.begin()->first <= now)
        AlarmClock::ring(*state.alarms.begin()->second);
}

bool idle()
{
    std::optional<microseconds> untilAlarm;
    // An overdue alarm gives a wait of zero, not a negative one. With neither an alarm nor a
    // watched descriptor nothing could end the wait, which the result false reports.
    if (!state.alarms.empty())
        untilAlarm = std::max(state.alarms.begin()->first * kTick - uptime(), microseconds::zero());
    else if (!watchesHostFds())
        return false;

    passTime(untilAlarm);
    ringDueAlarms();
    return true;
}

} // namespace host

using namespace host;

int os::sysClkRateGet()
{
    return kTicksPerSecond;
}

std::uint32_t os::tickGet()
{
    schedulingPoint();
    return static_cast<std::uint32_t>(currentTick());
}

int os::clock_gettime(TimeSpec* time)
{
    std::uint32_t ticks = 0;
    return clock_gettime_and_ticks(time, &ticks);
}

int os::clock_gettime_and_ticks(TimeSpec* time, std::uint32_t* ticks)
{
    schedulingPoint();
    const std::int64_t tick = currentTick();
    // Built from the same whole tick that is returned, so the two values agree and the calendar
    // moves in steps of a tick.
    const microseconds calendar = state.calendarAtStart + tick * kTick;
    *time = {floor<seconds>(calendar).count(), static_cast<std::int32_t>(nanoseconds(calendar % seconds(1)).count())};
    *ticks = static_cast<std::uint32_t>(tick);
    return kOk;
}

int os::clock_settime(const TimeSpec& time)
{
    const nanoseconds fraction(time.nanoseconds);
    if (time.seconds < 0 || fraction < nanoseconds::zero() || fraction >= seconds(1))
        return fail(EINVAL);
    // Stores what the calendar would have shown at tick 0. At 100 ticks a second, setting 1000 s
    // at tick 500 stores 995 s, and tick 600 then reads 1001 s.
    state.calendarAtStart = seconds(time.seconds) + duration_cast<microseconds>(fraction) - currentTick() * kTick;
    return kOk;
}

os::WdId os::wdCreate()
{
    return timers.add(std::make_unique<Alarm>());
}

int os::wdStart(WdId timer, int ticks, Routine routine, void* argument)
{
    Alarm* alarm = timers.find(timer);
    if (!alarm)
        return kError;
    alarm->start(ticks, [routine, argument] { routine(argument); });
    return kOk;
}

int os::wdCancel(WdId timer)
{
    Alarm* alarm = timers.find(timer);
    if (!alarm)
        return kError;
    alarm->cancel();
    return kOk;
}

int os::wdDelete(WdId timer)
{
    return timers.destroy(timer);
}
