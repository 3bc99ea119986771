/// The channel table, for the files of this folder.
#pragma once

#include "foundation/serial/sio.h"
#include "os/hdlc.h"

#include <cstring>

namespace korva {

constexpr int kFirstHdlcChannel = 2 * os::kSerialPorts;
constexpr int kSioChannels = kFirstHdlcChannel + 2 * os::kHdlcChannels;

/// One side of a port: an even channel reads (or does both), and the odd one behind it writes.
struct sio_chan {
    bool in_use;
    int fd;
    char path[16];
    int mode;
    int baud;
    int hw_options;
    int open_flags;
    sio_stats stats;
    sio_port_block port_block;
    sio_line_settings line_settings;
    os::LineStatus line_status;
    sio_aux_block aux_block;
    bool IC_timer_valid; ///< The inter-character time of the last read is still running.

    [[nodiscard]] int number() const;
    [[nodiscard]] bool onCard() const { return number() >= 2 * os::kFirstExpansionPort; }
    [[nodiscard]] bool isHdlc() const { return number() >= kFirstHdlcChannel; }
    [[nodiscard]] int hdlcPort() const { return (number() - kFirstHdlcChannel) / 2; }
    [[nodiscard]] bool has(int flag) const { return (open_flags & flag) != 0; }
    [[nodiscard]] sio_chan& otherSide() const;

    /// Sets a field, and for a channel that is open both ways the other side's too.
    template <typename T>
    void record(T sio_chan::*field, const T& value)
    {
        this->*field = value;
        if (mode == os::kReadWrite)
            otherSide().*field = value;
    }

    // Each hands the device what the channel holds, and returns its result.
    int sendFlags() const;
    int sendTimers() const;
    int sendMapWord(std::intptr_t word) const;
};

extern std::array<sio_chan, kSioChannels> tvxVxSio;

/// Null, with the error number set, when the descriptor maps to no channel.
sio_chan* channelOf(int descriptor);

/// Copies a block that a control command gives or takes. The caller's side may be null, which fails.
inline int copyBlock(void* to, const void* from, std::size_t size)
{
    if (!to || !from)
        return IO_ERR_IOERROR;
    std::memcpy(to, from, size);
    return IO_ERR_OKAY;
}
template <typename Block>
int giveBlock(void* result, const Block& block)
{
    return copyBlock(result, &block, sizeof block);
}
template <typename Block>
int takeBlock(Block& block, const void* argument)
{
    return copyBlock(&block, argument, sizeof block);
}

} // namespace korva
