/// A client's handle, and the messages that travel between handles.
#pragma once

#include "foundation/executive/exchange.h"
#include "foundation/support/address.h"
#include "foundation/system/user_info.h"
#include "win/api/codes.h"

#include <array>
#include <cstdint>

namespace korva {

struct win_global_block;
struct win_local_block;
struct win_dpa_memory_node;

namespace win {

enum class Kind : int {
    dca = 1,   ///< Data collection: owns points, reports their events and answers their commands.
    dpa = 2,   ///< Data processing: commands points and hears events; takes part in the start-up barrier.
    other = 3, ///< As `dpa`, without the barrier.
};

/// The DCA index of a handle that owns no points.
constexpr std::uint16_t kNoDca = 0xFFFF;

} // namespace win

struct win_held_command {
    p2vName originatorName;
    be16 originatorNode;
    be16 unused;
    be32 originator;
    be32 wordA;
    be32 wordB;
    Ptr32<win_held_command> next;
};
static_assert(sizeof(win_held_command) == 24);

struct win_context {
    Ptr32<win_global_block> global;
    Ptr32<win_local_block> local;
    Ptr32<win_dpa_memory_node> copies; ///< Of commands that are with other partitions.
    p2vName name;                      ///< The opener's; once an owner has read a command, its originator's.
    BigEndian<Xid> exchange;
    be16 originatorNode;
    be16 unused;
};
static_assert(sizeof(win_context) == 24);

/// Filled by `win_open`, and used by the task that opened it only.
struct win_handle {
    static constexpr std::uint16_t kCommandPending = 0x0001;

    BigEndian<Xid> replyAddress; ///< With several partitions: for `q_send`.
    be32 reserved;
    be32 originator; ///< Where the answer to the pending command goes.
    BigEndian<Pid> task;
    be16 flags;
    be16 dca;
    Ptr32<win_context> context; ///< Null while the handle is closed.
    Ptr32<win_held_command> held;
    Ptr32<win_userinfo> userinfo;

    [[nodiscard]] bool pending() const { return (flags & kCommandPending) != 0; }
};
static_assert(sizeof(win_handle) == 32);

struct win_message {
    std::array<be32, 2> zero;
    BigEndian<win_code> code;
    be32 replyAddress;
    Ptr32<void> data;
    be16 node; ///< The sender's; in an answer, the DCA index of the owner.
    p2vName sender;
};
static_assert(sizeof(win_message) == sizeof(p2vMsg));

/// As much of a message's data as travels to another node.
using win_packet_data = std::array<std::uint8_t, 24>;

/// The address of a queue of some node.
struct win_node_address {
    be32 node;
    be32 unused;
    be32 queue;
};
static_assert(sizeof(win_node_address) == 12);

struct win_node_packet {
    static constexpr std::uint32_t kQueueMessage = 3;

    be32 kind;
    be32 queue;
    be32 unused;
    win_message message; ///< Points at `data`.
    win_packet_data data;
};
static_assert(sizeof(win_node_packet) == 60);

} // namespace korva
