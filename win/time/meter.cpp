/*
 * Adds one measured duration to a meter; the unsigned difference stays right when the counter
 * wraps once between start and end.
 */
#include "win/api/meter.h"

#include "foundation/executive/process.h"
#include "foundation/time/clock.h"

namespace korva {

void q926_update_meter(win_meter* meter, std::uint32_t end, std::uint32_t start)
{
    ++meter->count;
    meter->last = end - start;
    meter->sum += meter->last;
    if (meter->last > meter->largest) {
        meter->largest = meter->last;
        meter->largestAt = rtc_counter();
        meter->largestBy = ownPid();
    }
}

} // namespace korva
