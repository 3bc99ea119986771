/*
 * Writes to a serial channel, or through the HDLC driver. `sio_write` hands the characters to the
 * device and returns, unless the channel has `kSioWaitSent` without `kSioNoCompletion`: then
 * `writeAndWait` stays until they have left, which it learns from a semaphore or by polling. With
 * `kSioKeyLine`, RTS is on before the characters are handed over.
 */
#include "foundation/serial/channel.h"

#include <algorithm>

namespace korva {
namespace {

int writeDevice(const sio_chan& channel, const void* data, int count)
{
    const int written = os::write(channel.fd, data, count);
    return written < 0 ? IO_ERR_IOERROR : written;
}

/// False when it was keyed already.
bool keyLine(const sio_chan& channel)
{
    os::LineStatus status{};
    os::ioctl(channel.fd, os::kSioLineStatusGet, &status);
    if ((status.lines & os::kLineRts) != 0)
        return false;
    os::ioctl(channel.fd, os::kSioRtsSet, 1);
    return true;
}

bool transmitterEmpty(const sio_chan& channel)
{
    int unsent = 0;
    return os::ioctl(channel.fd, os::kSioTxEmpty) == 1 && os::ioctl(channel.fd, os::kFioNwrite, &unsent) == os::kOk &&
           unsent == 0;
}

bool pollUntilSent(const sio_chan& channel, int expectedTicks)
{
    const int timeout = channel.port_block.txMsg;
    os::taskDelay(expectedTicks);
    // The first delay counts towards `txMsg`: with a limit of 50 and 30 expected ticks, polling
    // goes on for at most 20 more. A limit of 0 means none, but the wait also ends when the
    // channel is no longer in use.
    for (int waited = expectedTicks; !transmitterEmpty(channel); ++waited) {
        if ((timeout != 0 && waited >= timeout) || !channel.in_use) {
            if (channel.has(kSioKeyLine))
                os::ioctl(channel.fd, os::kSioRtsSet, 0);
            return false;
        }
        os::taskDelay(1);
    }
    return true;
}

bool signalledAsSent(const sio_chan& channel, os::SemId sent)
{
    const int timeout = channel.port_block.txMsg;
    // A negative `txMsg` fails at once, and 0 waits without limit.
    return timeout >= 0 && os::semTake(sent, timeout == 0 ? os::kWaitForever : timeout) == os::kOk;
}

int writeAndWait(const sio_chan& channel, const void* data, int count)
{
    os::SemId sent = os::SemId::none;
    os::ioctl(channel.fd, os::kSioTxDoneSemGet, &sent);
    // Takes away a signal left over from an earlier write, which would end the wait for this one
    // at once.
    os::semTake(sent, os::kNoWait);
    os::errnoSet(0);

    const bool keyFirst = channel.has(kSioKeyFirst);
    // Nothing can leave before the line is keyed. Only with `kSioKeyFirst` is the delay after keying waited for.
    const bool justKeyed = channel.has(kSioKeyLine) && keyLine(channel) && keyFirst;
    const int written = writeDevice(channel, data, count);
    if (written <= 0)
        return written;

    // If the characters take 20 and `rtsOn` is 5, 25 are expected, but only 20 when the line was
    // keyed already.
    const int expectedTicks = _sio_calcCharTimeMs(channel.hw_options, channel.baud, count) +
                              (justKeyed ? std::max<int>(channel.port_block.rtsOn, 0) : 0);
    const bool signals = channel.onCard() && os::ioctl(channel.fd, os::kSioTxPolled) == os::kError;
    const bool done = signals ? signalledAsSent(channel, sent) : pollUntilSent(channel, expectedTicks);
    if (done && !(keyFirst && os::ioctl(channel.fd, os::kSioTxStatusGet) != 0))
        return written;
    // What has not left yet is thrown away, so that it does not go out after the caller has been
    // told of a time-out.
    os::ioctl(channel.fd, os::kSioTxFlush);
    return IO_ERR_TIMEOUT;
}

} // namespace

int sio_write(int descriptor, const void* data, int count)
{
    const sio_chan* channel = channelOf(descriptor);
    if (!channel)
        return IO_ERR_BADDEV;
    if (channel->isHdlc())
        return os::hdlc_write(channel->hdlcPort(), data, count);
    if (count < 0)
        return IO_ERR_IOERROR;

    if (channel->has(kSioWaitSent) && !channel->has(kSioNoCompletion))
        return writeAndWait(*channel, data, count);
    if (channel->has(kSioKeyLine))
        os::ioctl(channel->fd, os::kSioRtsSet, 1);
    return writeDevice(*channel, data, count);
}

} // namespace korva
