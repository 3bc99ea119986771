#include "foundation/serial/channel.h"

#include "foundation/serial/port_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace korva {
namespace {

constexpr sio_chan closedChannel(int number)
{
    sio_chan channel{};
    channel.fd = os::kError;
    if (number >= 2 * os::kFirstExpansionPort && number < kFirstHdlcChannel)
        channel.line_settings = k9600Baud8N1;

    const bool hdlc = number >= kFirstHdlcChannel;
    const int unit = (hdlc ? number - kFirstHdlcChannel : number) / 2;
    char* end = std::ranges::copy(std::string_view(hdlc ? "hdlc_0" : "/tyCo/"), channel.path).out;
    if (unit >= 10)
        *end++ = static_cast<char>('0' + unit / 10);
    *end = static_cast<char>('0' + unit % 10);
    return channel;
}

bool isChannel(int number)
{
    return number >= 0 && number < kSioChannels;
}

} // namespace

constinit std::array<sio_chan, kSioChannels> tvxVxSio = [] {
    std::array<sio_chan, kSioChannels> channels{};
    for (int number = 0; number < kSioChannels; ++number)
        channels[number] = closedChannel(number);
    return channels;
}();

int sio_chan::number() const
{
    return static_cast<int>(this - tvxVxSio.data());
}

sio_chan& sio_chan::otherSide() const
{
    return tvxVxSio[number() ^ 1];
}

int sio_chan::sendFlags() const
{
    const int result = os::ioctl(fd, os::kSioFlagsSet, open_flags | otherSide().open_flags);

    const int options = os::ioctl(fd, os::kFioGetOptions);
    const int wanted = (open_flags & kSioXonXoff) == kSioXonXoff ? options | os::kOptTandem : options & ~os::kOptTandem;
    if (options != os::kError && wanted != options)
        os::ioctl(fd, os::kFioSetOptions, wanted);
    if (os::errnoGet() == ENOTSUP)
        os::errnoSet(0);
    return result;
}

int sio_chan::sendTimers() const
{
    const os::SerialTimers timers{port_block.dcdOn, port_block.rtsOn, port_block.rtsOff};
    return os::ioctl(fd, os::kSioTimersSet, &timers);
}

int sio_chan::sendMapWord(std::intptr_t word) const
{
    return os::ioctl(fd, onCard() ? os::kSioExpansionMapWordSet : os::kSioMapWordSet, word);
}

sio_chan* channelOf(int descriptor)
{
    const int number = sio_fd_to_chnl_id(descriptor);
    if (isChannel(number))
        return &tvxVxSio[number];
    os::errnoSet(ENODEV);
    return nullptr;
}

int sio_fd_to_chnl_id(int descriptor)
{
    return descriptor >= FD_BASE_NUM ? descriptor - FD_BASE_NUM : 2 * std::max(descriptor, INT32_MIN / 2);
}

int sio_chnl_id_to_fd(int channel)
{
    return channel < 0 ? channel : channel + FD_BASE_NUM;
}

int sio_idToFd(int channel)
{
    if (isChannel(channel))
        return tvxVxSio[channel].fd;
    os::errnoSet(ENODEV);
    return IO_ERR_BADDEV;
}

int getSioFd(int descriptor)
{
    const sio_chan* channel = channelOf(descriptor);
    return channel ? channel->fd : descriptor;
}

const char* sio_validateChanId(int channel)
{
    return isChannel(channel) && os::iosDevExists(tvxVxSio[channel].path) ? tvxVxSio[channel].path : nullptr;
}

int sio_getfd(const char* name)
{
    const int port = sio_getChId(name);
    return port < 0 ? IO_ERR_BADDEV : sio_chnl_id_to_fd(2 * port);
}

int sio_isOpen(const char* name)
{
    const int port = sio_getChId(name);
    return port < 0 ? IO_ERR_BADDEV : sio_idToFd(2 * port);
}

int sio_FdToName(int descriptor, char* name)
{
    int port = sio_fd_to_chnl_id(descriptor) / 2;
    const bool exists = descriptor >= 0 && port < os::kSerialPorts;
    if (port >= os::kFirstExpansionPort)
        port += port % kPortsPerCard == 1 ? kPortsPerCard - 1 : -1;
    std::snprintf(name, kPortNameLength + 1, "COM%c", exists ? kPortCharacters[port] : '?');
    return 0;
}

int sio_isExpansionPort(int descriptor)
{
    return sio_fd_to_chnl_id(descriptor) >= 2 * os::kFirstExpansionPort ? 1 : 0;
}

int sio_calcCharTimeMs(int descriptor, int count)
{
    const sio_chan* channel = channelOf(descriptor);
    return channel ? _sio_calcCharTimeMs(channel->hw_options, channel->baud, count) : 0;
}

int _sio_calcCharTimeMs(int hardwareOptions, int baud, int count)
{
    if (baud <= 0)
        return 0;
    const std::int64_t bits = 9 + ((hardwareOptions & os::kTwoStopBits) != 0) + (os::dataBitsOf(hardwareOptions) == 8) +
                              ((hardwareOptions & os::kParityOn) != 0);
    return static_cast<int>(std::min<std::int64_t>(count * bits * 1000 / baud, INT32_MAX));
}

} // namespace korva
