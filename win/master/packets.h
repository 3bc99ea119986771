#pragma once

#include "win/win.h"

namespace korva::win {

/// Moves the data of a message that came in a packet into `data`, and returns the packet. False when the message
/// points at no memory.
[[nodiscard]] bool unpack(win_message& message, win_packet_data& data);

} // namespace korva::win
