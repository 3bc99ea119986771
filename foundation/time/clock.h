/// Reading and setting the system clock. All of this works with interrupts locked, and before the executive starts.
#pragma once

#include "foundation/executive/ids.h"
#include "foundation/time/calendar.h"

#include <cstdint>

namespace korva {

Moment currentMoment();
/// The same in three parts, of which any may be null.
p2vStatus get_t(Date* date, Time* time, std::uint32_t* milliseconds);
p2vStatus get_t_isr(Date* date, Time* time, std::uint32_t* milliseconds);
/// With the tick counter of the same instant.
p2vStatus atomic_get_t_and_ticks(Date* date, Time* time, std::uint32_t* milliseconds, std::uint32_t* ticks);

/// Sets the clock without checking the fields; `failed` when the kernel refuses. The board's own clock follows at
/// most once a minute, and within a minute of the last setting.
p2vStatus _set_t(Date date, Time time, std::uint32_t milliseconds);
/// Shifts the clock by a number of milliseconds.
void time_adjust(std::int32_t delta);
/// The same for a caller that holds interrupts locked and has read the clock.
p2vStatus time_adjust_NoInts(std::int32_t delta, Date date, Time time, std::uint32_t milliseconds);

/// The board's millisecond counter, which wraps.
std::uint32_t rtc_counter();
/// When the counter had a value, which must lie within half its range of the present.
void convert_counter(std::uint32_t counter, Date* date, Time* time, std::uint16_t* milliseconds);

} // namespace korva
