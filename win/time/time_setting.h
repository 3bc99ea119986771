/// Every change of the clock goes through WIN, so that the applications hear of it.
#pragma once

#include "win/win.h"

namespace korva::win {

/// Whether to apply a correction that came at interrupt level. One of more than a millisecond counts only after two
/// that were refused and no smaller, so that a single bad reading of a time source moves nothing.
bool Q926_good_delta(std::int32_t milliseconds);

/// A - B in milliseconds, over the time of day. Fields may exceed their range.
std::int32_t timecmp(Time a, std::uint32_t millisecondsA, Time b, std::uint32_t millisecondsB);
/// Adds to each field its share of a number of milliseconds, without carrying.
void q926_time_diff(std::uint32_t elapsed, Time* time, std::uint32_t* milliseconds);
/// B - A and A + B, field by field, each wrapping.
Date date_diff(Date a, Date b);
Date date_adjust(Date a, Date b);

/// Follows an adjustment that another node has made.
void adjust_local_time(const win_time_change& change);

} // namespace korva::win
