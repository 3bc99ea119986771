#include "shell/commands/time.h"

#include "foundation/executive/process.h"
#include "foundation/time/clock.h"
#include "monitor/frame.h"
#include "os/io.h"
#include "win/win.h"

#include <chrono>
#include <cstdio>
#include <optional>

namespace korva {
namespace {

constexpr CommandStatus kInvalidFormat = 523;
constexpr CommandStatus kMissingValue = 524;
constexpr CommandStatus kInvalidHours = 525;
constexpr CommandStatus kInvalidMinutes = 526;
constexpr CommandStatus kInvalidSeconds = 527;
constexpr CommandStatus kClockNotSet = 528;

/// Time for WIN's process to set the clock.
constexpr std::uint32_t kSettleTicks = 100;

std::optional<std::uint32_t> timeCmdSaveTime;

void showElapsedTime()
{
    if (!timeCmdSaveTime) {
        os::printf("\nERROR: Elapsed time not available. Start time not saved. Use '/s' option.");
        return;
    }
    const std::chrono::milliseconds elapsed(rtc_counter() - *timeCmdSaveTime);
    const std::chrono::hh_mm_ss parts(elapsed);
    os::printf(" Elapsed:%02d:%02d:%02d.%03d (%.3fsec)", static_cast<int>(parts.hours().count()),
               static_cast<int>(parts.minutes().count()), static_cast<int>(parts.seconds().count()),
               static_cast<int>(parts.subseconds().count()), std::chrono::duration<double>(elapsed).count());
}

CommandStatus readTime(const char* text, Time* time)
{
    const std::string_view typed = text ? text : "";
    if (typed.size() < 6 || typed[2] != ':' || typed[5] != ':')
        return fail(kInvalidFormat, "\nInvalid time format. Use 'hh:mm:ss'");

    int hour = 0;
    int minute = 0;
    int second = 0;
    if (std::sscanf(text, "%d:%d:%9d", &hour, &minute, &second) != 3)
        return fail(kMissingValue, "\nMissing time value. Use 'hh:mm:ss'");
    if (hour < 0 || hour > 23)
        return fail(kInvalidHours, "\nInvalid Hours (%d). Use 'hh:mm:ss'", hour);
    if (minute < 0 || minute > 59)
        return fail(kInvalidMinutes, "\nInvalid Minutes (%d). Use 'hh:mm:ss'", minute);
    if (second < 0 || second > 59)
        return fail(kInvalidSeconds, "\nInvalid Seconds (%d). Use 'hh:mm:ss'", second);
    *time = {0, static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute), static_cast<std::uint8_t>(second)};
    return kSuccess;
}

/// Within the settling time, or the next day's for a time just before midnight.
bool clockReached(Time time)
{
    constexpr int kSecondsPerDay = 24 * 60 * 60;
    constexpr int kSlackSeconds = 2;
    const auto secondOfDay = [](Time t) { return (t.hour * 60 + t.minute) * 60 + t.second; };
    const int ahead = (secondOfDay(currentMoment().time) - secondOfDay(time) + kSecondsPerDay) % kSecondsPerDay;
    return ahead <= kSlackSeconds;
}

/// Through WIN while it runs, so that the applications hear of it.
CommandStatus setClock(Time time)
{
    const Date today = currentMoment().date;
    const bool throughWin = Q926_Set_X_Xid != Xid::none;
    const int status = throughWin ? set_t(today, time, 0) : static_cast<int>(_set_t(today, time, 0));
    if (status != 0)
        return fail(kClockNotSet, "\nERROR: The clock was not set (status %d)", status);
    pause_p(kSettleTicks);
    // WIN's setter takes the request only when it runs; after "sp" the request waits in its exchange.
    if (throughWin && !clockReached(time))
        return fail(kClockNotSet, "\nERROR: The clock was not set: WIN has not taken the setting, as its processes are "
                                  "suspended. It takes effect, counted from now, once they run again.");
    os::printf("\nTime is now:");
    showTime();
    return kSuccess;
}

} // namespace

void showTime()
{
    const auto [date, time, milliseconds] = currentMoment();
    os::printf("%04d-%02d-%02d %02d:%02d:%02d.%03u", date.year.value(), date.month, date.day, time.hour, time.minute,
               time.second, milliseconds);
}

CommandStatus TIME(int mode, const char* text)
{
    showTime();
    if (mode == kSaveStartTime)
        timeCmdSaveTime = rtc_counter();
    if (mode == kShowElapsedTime)
        showElapsedTime();
    if (mode == kSetTime) {
        Time time{};
        if (const CommandStatus status = readTime(text, &time); status != kSuccess)
            return status;
        if (const CommandStatus status = setClock(time); status != kSuccess)
            return status;
    }
    os::puts("");
    return kSuccess;
}

} // namespace korva
