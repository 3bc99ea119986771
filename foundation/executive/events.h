/// Event bits, which any task can wait for and any task or interrupt routine can send to a process.
#pragma once

#include "foundation/executive/ids.h"

#include <cstdint>

namespace korva {

// For `any`.
constexpr bool kAnyEvent = true;
constexpr bool kAllEvents = false;

/// `badId` when the process is gone.
p2vStatus signal_v(Pid pid, std::uint32_t bits);
/// Bits that are not asked for stay pending. `received` may be null; it is also written on a time-out.
p2vStatus wait_v(std::uint32_t bits, bool any, std::uint32_t timeout, std::uint32_t* received);
/// Does not wait: `unavailable` when the bits are not there.
p2vStatus get_v(std::uint32_t bits, bool any, std::uint32_t* received);

} // namespace korva
