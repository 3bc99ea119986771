/// The maintenance log. `velmoris_logger` writes it; any task may call all of these.
#pragma once

#include "foundation/executive/exchange.h"
#include "foundation/support/guards.h"
#include "foundation/upcalls.h"
#include "menus/logs/rings.h"

#include <cstdint>

namespace korva {

// Results beside 0.
constexpr int kLoggerBusy = -1;
constexpr int kNoLogger = -2;
constexpr int kNoLoggerEntry = -3;
constexpr int kLoggerUnavailable = -5;

// The operations of `vr_logger_adjust`.
constexpr int kLoggerEmpty = 1;
constexpr int kLoggerDropThrough = 21; ///< The entries from the oldest up to and including the one given.

int vr_logger_parameters(int* entrySize, int* entriesInUse);
/// Copies an entry (0 is the oldest) as `strncpy` does. The time-out is in ticks, or `kNoTimeLimit`.
int vr_read_logger(int index, int length, char* buffer, std::uint32_t timeout);
int vr_logger_adjust(int operation, int index, std::uint32_t timeout);

namespace menus {

inline constexpr char kLoggerTable[] = "VRLOGGER";
inline constexpr p2vName kLoggerExchange = "VRLG";

/// What the logger's exchange holds while nobody uses the log.
struct LoggerToken {
    std::array<be32, 2> zero;
    Ptr32<LoggerRing> ring;
    be32 unused;
    be32 partition;
    BigEndian<Sid> semaphore; ///< Between partitions; `none` when there is only one.
};

/// Holds the token. Its holder cannot be deleted, and must not log, draw or wait for a key.
class LoggerLock : Pinned {
public:
    explicit LoggerLock(std::uint32_t timeout = kNoTimeLimit);
    ~LoggerLock();

    /// 0, or why there is no ring.
    [[nodiscard]] int status() const { return status_; }
    [[nodiscard]] LoggerRing* ring() const { return status_ == 0 ? token_.ring.get() : nullptr; }

private:
    DeletionDeferred returnsToken_;
    Xid exchange_ = Xid::none;
    LoggerToken token_{};
    int status_ = kLoggerUnavailable;
};

} // namespace menus
} // namespace korva
