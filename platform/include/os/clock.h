/// The tick counter and the calendar clock. The controller knows no time zones: its local time is UTC.
#pragma once

#include <cstdint>

namespace os {

/// Ticks per second.
int sysClkRateGet();
/// Ticks since the controller started; wraps.
std::uint32_t tickGet();

struct TimeSpec {
    std::int64_t seconds; ///< Since the start of 1970.
    std::int32_t nanoseconds;
};

int clock_gettime(TimeSpec* time);
/// Both values belong to the same instant.
int clock_gettime_and_ticks(TimeSpec* time, std::uint32_t* ticks);
/// Refuses a time before 1970.
int clock_settime(const TimeSpec& time);

} // namespace os
