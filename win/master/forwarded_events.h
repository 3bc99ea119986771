#pragma once

#include "win/blocks.h"

namespace korva::win {

/// An event from another node, as it fits into a packet. What it points at lies in shared memory, and is the
/// receiver's to free.
struct ForwardedEvent {
    struct Indirect {
        std::array<be32, 2> unused;
        Ptr32<void> copy; ///< Of the data of a generic event or a point operation, or of an object's list.
    };

    BigEndian<win_code> code;
    be16 unused;
    union {
        std::array<std::uint8_t, 20> bytes;
        win_event_data point;
        win_system_request request;
        win_time_change timeChange;
        win_freeze_event_data freeze;
        Indirect indirect;
    };
};
static_assert(sizeof(ForwardedEvent) == sizeof(win_packet_data));

/// Does here what the event did on its own node, and delivers it.
void serveForwardedEvent(Node node, ForwardedEvent event);

} // namespace korva::win
