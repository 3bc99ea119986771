#pragma once

#include "foundation/executive/ids.h"
#include "foundation/support/big_endian.h"

#include <array>

namespace korva {

/// Gathers measurements of a duration, for applications that time their own work.
struct win_meter {
    std::array<be32, 2> unused;
    be32 count;
    be32 last;
    be32 largest;
    be32 largestAt; ///< A value of `rtc_counter`.
    BigEndian<Pid> largestBy;
    be32 sum;
};
static_assert(sizeof(win_meter) == 32);

void q926_update_meter(win_meter* meter, std::uint32_t end, std::uint32_t start);

} // namespace korva
