/// Exchanges: named queues of 24-byte messages. `send_x` and `jam_x` may also be called at interrupt level, where they
/// do not wait. A null id gives `badId`, the id of a deleted exchange `failed`.
#pragma once

#include "foundation/executive/ids.h"
#include "foundation/executive/names.h"
#include "foundation/support/big_endian.h"

#include <array>
#include <bit>
#include <cstdint>

namespace korva {

/// The exchange's owner defines the payload, and frees what it points at.
struct p2vMsg {
    std::array<be32, 2> zero;
    std::array<be32, 4> payload;
};
static_assert(sizeof(p2vMsg) == 24);

/// Between a message and an owner's own 24-byte record for it.
template <typename Record>
p2vMsg toMessage(const Record& record)
{
    return std::bit_cast<p2vMsg>(record);
}
template <typename Record>
Record fromMessage(const p2vMsg& message)
{
    return std::bit_cast<Record>(message);
}

// The flags of `create_x`.
constexpr std::uint32_t kExchangeLimited = 0x02;    ///< `depth` counts; otherwise there is room for 4096 messages.
constexpr std::uint32_t kExchangeByPriority = 0x80; ///< The most urgent receiver is served first.

/// Creates an exchange in the caller's partition, also when the name is in use.
p2vStatus create_x(p2vName name, std::uint32_t flags, int depth, Xid* xid);
/// Finds the newest exchange of that name in the caller's partition. The counts may be null.
p2vStatus attach_x(p2vName name, Xid* xid, int* waitingTasks = nullptr, int* queuedMessages = nullptr);
/// Tasks that wait on the exchange get `failed`.
p2vStatus delete_x(Xid xid);

/// Waits for room without limit.
p2vStatus send_x(Xid xid, const p2vMsg& message);
/// The time-out is the kernel's: `os::kNoWait`, ticks or `os::kWaitForever`. Running out of it gives `failed`.
p2vStatus send_x_timeout(Xid xid, const p2vMsg& message, int timeout);
/// As `send_x`, to the head of the queue.
p2vStatus jam_x(Xid xid, const p2vMsg& message);
p2vStatus jam_x_timeout(Xid xid, const p2vMsg& message, int timeout);
/// Sends `count` copies, or with 0 one for each waiting task. The outputs may be null.
p2vStatus liber_x(Xid xid, const p2vMsg& message, int count, int* sent, int* waitingTasks);
/// `flags` is `kWait` or `kDoNotWait`.
p2vStatus req_x(Xid xid, p2vMsg* message, std::uint32_t flags, std::uint32_t timeout);

/// 0 for a live exchange, else -1.
int p2vXchValidate(Xid xid);
/// 0 and the oldest exchange with that text name, else -1.
int p2vXchNameValidate(const char* text, Xid* xid);
/// Empty unless the exchange is live.
p2vName exchangeName(Xid xid);
/// The number of queued messages, or -1.
int p2vXchNumMsgs(Xid xid);
/// The text name of the newest exchange of that name in a partition, or in the caller's; or null.
const char* getMsgGXName_p(p2vName name, int partition);
const char* getMsgXName_p(p2vName name);

/// `req_x` and `send_x` for applications that want trouble logged; `name` is theirs, for the log.
p2vStatus J674_Req_X(const char* name, Xid xid, p2vMsg* message, bool wait);
p2vStatus J674_Send_X(const char* name, Xid xid, const p2vMsg& message);

} // namespace korva
