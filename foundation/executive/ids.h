/// The identifiers and results of the executive's calls.
#pragma once

#include <cstdint>

namespace korva {

// An id is the address of the executive's record. Every call checks it, so a stale id is refused.
enum class Pid : std::uint32_t { none = 0 };
enum class Xid : std::uint32_t { none = 0 };
enum class Sid : std::uint32_t { none = 0 };

enum class p2vStatus : int {
    ok = 0,
    failed = 1, ///< Not found, no memory, or the exchange is gone.
    badId = 2,  ///< Also every failure of a task, event or semaphore call in the kernel.
    refused = 4,
    alreadyStarted = 5,
    exchangeFull = 5,
    badLength = 6,
    unavailable = 128, ///< Nothing is there, and the caller did not wait.
    timeout = 129,
    clampedHigh = 129,
    clampedLow = 130,
};

/// As a time-out of `req_x`, `wait_v` and `sm_p`.
constexpr std::uint32_t kNoTimeLimit = 0;
// The flags of `req_x` and `sm_p`.
constexpr std::uint32_t kWait = 0;
constexpr std::uint32_t kDoNotWait = 1;

} // namespace korva
