/// The timers of one node, in the order in which they are due. Only its timer process touches them.
///
/// The millisecond counter wraps, so an expiry counts by its distance from now, which is below half the range.
#pragma once

#include "win/win.h"

namespace korva {

enum class win_timer_kind : std::uint16_t { oneShot = 1, periodic = 2, remove = 3 };

struct win_timer_request {
    std::array<be32, 2> zero;
    be16 id;
    BigEndian<win_timer_kind> kind;
    sbe32 interval; ///< A negative one counts as the longest.
    Ptr32<win_timer_callback> callback;
    be32 argument;
};
static_assert(sizeof(win_timer_request) == sizeof(p2vMsg));

struct win_timer_entry {
    be16 id; ///< 0 while the entry is free.
    BigEndian<win_timer_kind> kind;
    be32 interval;
    be32 expiry;
    Ptr32<win_timer_callback> callback;
    be32 argument;
    Ptr32<win_timer_entry> next;

    /// Not above 0 when it is due.
    [[nodiscard]] std::int32_t remaining(std::uint32_t now) const { return static_cast<std::int32_t>(expiry - now); }
};
static_assert(sizeof(win_timer_entry) == 24);

namespace win {

struct TimerQueue {
    Ptr32<win_timer_entry> head;
    Ptr32<win_timer_entry> spare;
};

/// Adds spare entries. 0, or 1 without memory.
int Q926_get_free(TimerQueue& queue, std::uint32_t count);
/// A new timer goes before those with the same expiry. Without memory it is dropped.
void Q926_insque(TimerQueue& queue, const win_timer_request& request, std::uint32_t now);
/// Removes the first timer with that id, if any.
void Q926_delque(TimerQueue& queue, std::uint16_t id);
/// Starts the first timer's interval afresh.
void Q926_reinsque(TimerQueue& queue, std::uint32_t now);

} // namespace win
} // namespace korva
