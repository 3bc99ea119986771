#pragma once

#include "os/clock.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace korva {

/// A time as the kernel's timers and delays take it. One that is too long for them becomes the longest.
inline int ticksFor(std::chrono::milliseconds time)
{
    const std::int64_t ticks = time.count() * os::sysClkRateGet() / std::milli::den;
    return static_cast<int>(std::min<std::int64_t>(ticks, std::numeric_limits<int>::max()));
}

} // namespace korva
