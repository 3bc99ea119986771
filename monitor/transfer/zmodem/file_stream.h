/// The sender's stream of one file's data, from the receiver's first ZRPOS to its ZRINIT.
#pragma once

#include "monitor/transfer/zmodem/sender_link.h"

namespace korva::zmodem {

/// How the stream is paced. 0 is no limit.
struct Pacing {
    std::uint32_t baudRate;
    std::uint32_t longestFrame;
    std::uint32_t window;
    std::uint32_t receiverBuffer;

    /// How often the receiver is asked where it stands.
    [[nodiscard]] std::uint32_t spacing() const { return window / 4; }
};

/// The sender's result for a header, or a failure, that ends what it was doing.
int resultFor(int type);

/// Starts at the position of the link's last header, and leaves in `sent` how far it got. Gives a `ZmodemResult`.
int j697_zu_zsendfdata(SenderLink& link, const ZmodemFileFunctions& functions, void* file, const Pacing& pacing,
                       std::uint32_t& sent);

} // namespace korva::zmodem
