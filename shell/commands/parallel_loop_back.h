/// The body of the command "pst": the loop-back test on all ports of some boards at once, and on the HDLC ports.
#pragma once

#include "monitor/diagnostics/port_setup.h"

#include <optional>
#include <string>
#include <vector>

namespace korva {

/// The main board and the four groups of the expansion card.
constexpr int kSerialBoards = 5;

struct ParallelTestRequest {
    std::vector<int> boards;
    const char* baud = nullptr; ///< Needs a 32-bit address.
    bool continuous = false;
    int packetSize = kDefaultPacketSize;
    std::optional<TimingList> timing;
    bool localHdlc = false;
    bool expansionHdlc = false;
};

/// The outcome of the HDLC test is shown, but does not count for the result.
CommandStatus PST(const ParallelTestRequest& request);

/// The ports with these last characters, such as "COM1-COM3,COM5".
std::string waitingList(std::string_view ports);

} // namespace korva
