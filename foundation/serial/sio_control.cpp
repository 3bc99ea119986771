/*
 * Carries out `cntrl` commands on a serial channel, and hands those for an HDLC channel on to its
 * driver. `cntrl` finds the channel, then the command's row in `kCommands`, and runs that row's
 * handler with a `Call`, which bundles the channel and the caller's two pointers. Simple commands
 * are templates around one device request. The others have handlers of their own, and those that
 * change flags, line settings or timers also store them in the channel, because opening, reading
 * and writing work from what is stored there.
 */
#include "foundation/serial/channel.h"
#include "foundation/support/file.h"

#include <algorithm>

namespace korva {
namespace {

// The code of 200 baud, which has a place among the codes but which `setLine` refuses. If 200 lost
// that place, this dereference would stop the build.
constexpr int kUnsettableBaudCode = *baudCodeOf(200);

struct Call {
    sio_chan& channel;
    const void* argument;
    void* result;

    // For commands whose argument is the number itself, cast to a pointer, and not the address of
    // one.
    [[nodiscard]] std::intptr_t value() const { return reinterpret_cast<std::intptr_t>(argument); }
    template <typename Argument = std::intptr_t>
    int device(int request, Argument deviceArgument = 0) const
    {
        return os::ioctl(channel.fd, request, deviceArgument);
    }
};

int checked(int deviceResult)
{
    return deviceResult == os::kError ? IO_ERR_IOERROR : IO_ERR_OKAY;
}

// The commands that are one request of the device.

template <int request, int value>
int withValue(const Call& call)
{
    return checked(call.device(request, value));
}

template <int request>
int withArgument(const Call& call)
{
    return checked(call.device(request, call.argument));
}

template <int request>
int intoResult(const Call& call)
{
    return checked(call.device(request, call.result));
}

// Gives back the device's own return value, so a failure reaches the caller as `kError` and not as
// an `IO_ERR_` code.
template <int request>
int passedThrough(const Call& call)
{
    return call.device(request, request == os::kSioIicCountGet ? call.result : call.argument);
}

template <int (*command)(const Call&)>
int neverFailing(const Call& call)
{
    command(call);
    return IO_ERR_OKAY;
}

template <auto field>
int giveField(const Call& call)
{
    return giveBlock(call.result, call.channel.*field);
}

// The new size is read from where `result` points; `argument` is not looked at.
template <int request>
int setBufferSize(const Call& call)
{
    int size = 0;
    return takeBlock(size, call.result) == IO_ERR_OKAY ? checked(call.device(request, size)) : IO_ERR_IOERROR;
}

// The others.

int doNothing(const Call& /*call*/)
{
    return IO_ERR_OKAY;
}

// The device's status goes into the channel's counters first, so that the block given out contains
// it. When the device fails, `kError` stays there and nothing is given out.
int getStatistics(const Call& call)
{
    const int status = call.device(os::kSioRxStatusGet);
    call.channel.stats.receiveStatus = status;
    return status == os::kError ? IO_ERR_IOERROR : giveBlock(call.result, call.channel.stats);
}

// The counters are given out before they are cleared, so one command both reads and resets them.
// Only the device's reset decides the result.
int clearStatistics(const Call& call)
{
    getStatistics(call);
    call.channel.stats = {};
    return checked(call.device(os::kSioCountersReset));
}

// The map word is read first and put back afterwards, so it outlasts whatever the flushes do to
// it. Clearing `IC_timer_valid` keeps the next `sio_read` from taking up a silence that began with
// a character now thrown away.
int flushInput(const Call& call)
{
    const int mapWord = call.device(os::kSioMapWordGet);
    call.device(os::kSioRxFlush);
    const int result = checked(call.device(os::kFioRflush));
    call.device(os::kSioMapWordSet, mapWord);
    call.channel.IC_timer_valid = false;
    return result;
}

int flushOutput(const Call& call)
{
    const int result = checked(call.device(os::kFioWflush));
    call.device(os::kSioTxFlush);
    return result;
}

// Parity is on unless `kNoParity` is set, so a `control` of 0 means the fewest data bits with even
// parity. `kOddParity` has no effect beside `kNoParity`.
int hardwareOptions(const sio_chan& channel, const sio_line_settings& settings)
{
    int options = os::kReceiverOn | os::dataBitsOption(kFewestDataBits + (settings.control & kControlDataBits));
    if (!channel.has(kSioModem | kSioKeyLine | kSioKeyFirst))
        options |= os::kLocalLine;
    if ((settings.control & kNoParity) == 0)
        options |= (settings.control & kOddParity) != 0 ? os::kParityOn | os::kParityOdd : os::kParityOn;
    if ((settings.stopBits & kTwoStopBits) == kTwoStopBits)
        options |= os::kTwoStopBits;
    return options;
}

// The baud code is checked before the device is touched, and before it serves as the index into
// `kBaudRates`. If the device refuses the options, the baud rate is set all the same and the
// refusal is returned at the end.
int setLine(const Call& call)
{
    sio_chan& channel = call.channel;
    sio_line_settings settings{};
    if (takeBlock(settings, call.argument) != IO_ERR_OKAY)
        return IO_ERR_IOERROR;
    if (!baudRate(settings.baudCode) || settings.baudCode == kUnsettableBaudCode)
        return IO_ERR_INVLD_BR;

    const int mapWord = call.device(os::kSioMapWordGet);
    const int options = hardwareOptions(channel, settings);
    const int result = checked(call.device(os::kSioHwOptsSet, options));
    // Only options that the device took are recorded, because `writeAndWait` computes sending
    // times from them.
    if (result == IO_ERR_OKAY)
        channel.record(&sio_chan::hw_options, options);

    const int baud = kBaudRates[settings.baudCode];
    if (call.device(os::kSioBaudSet, baud) == os::kError)
        return IO_ERR_INVLD_BR;
    channel.record(&sio_chan::baud, baud);
    channel.record(&sio_chan::line_settings, settings);
    call.device(os::kSioMapWordSet, mapWord);
    return result;
}

// Both channels of a port work with the same times, so the block is copied to the other side
// before it is sent.
int setTimers(const Call& call)
{
    if (takeBlock(call.channel.port_block, call.argument) != IO_ERR_OKAY)
        return IO_ERR_IOERROR;
    call.channel.otherSide().port_block = call.channel.port_block;
    return checked(call.channel.sendTimers());
}

int getLineStatus(const Call& call)
{
    sio_chan& channel = call.channel;
    // If the channel's own descriptor cannot give the status, the device is opened a second time,
    // for reading, and asked through that.
    if (call.device(os::kSioLineStatusGet, &channel.line_status) == os::kError) {
        const File device = File::forReading(channel.path);
        if (os::ioctl(device.fd(), os::kSioLineStatusGet, &channel.line_status) == os::kError)
            return IO_ERR_IOERROR;
    }
    // These bits are added after the device has filled the block, which could otherwise overwrite
    // them. A read-write channel gets both.
    if (channel.mode != os::kWriteOnly)
        channel.line_status.lines |= kLineOpenForReading;
    if (channel.mode != os::kReadOnly)
        channel.line_status.lines |= kLineOpenForWriting;
    return giveBlock(call.result, channel.line_status);
}

// The argument is a time in ticks, for which the calling task sleeps with RTS on; a negative one
// counts as 0. If it cannot be taken, RTS is not raised.
int pulseRts(const Call& call)
{
    int ticks = 0;
    if (takeBlock(ticks, call.argument) != IO_ERR_OKAY || call.device(os::kSioRtsSet, 1) == os::kError)
        return IO_ERR_IOERROR;
    os::taskDelay(std::max(ticks, 0));
    return checked(call.device(os::kSioRtsSet, 0));
}

int setFlags(const Call& call)
{
    int flags = 0;
    if (takeBlock(flags, call.argument) != IO_ERR_OKAY)
        return IO_ERR_IOERROR;
    call.channel.record(&sio_chan::open_flags, flags);
    return checked(call.channel.sendFlags());
}

// Fails whatever the rates are: 1200 and 9600 give `IO_ERR_INVLD_BR`, twice 9600 gives
// `IO_ERR_BADOP`.
int refuseSplitBaud(const Call& call)
{
    std::array<std::uint16_t, 2> rates{};
    takeBlock(rates, call.argument);
    return rates[0] != rates[1] ? IO_ERR_INVLD_BR : IO_ERR_BADOP;
}

int setMapWord(const Call& call)
{
    return call.channel.sendMapWord(call.value());
}

int getMapWord(const Call& call)
{
    const int word = call.device(os::kSioMapWordGet);
    return word == os::kError ? IO_ERR_IOERROR : giveBlock(call.result, word);
}

int setPortMode(const Call& call)
{
    return call.device(call.channel.onCard() ? os::kSioExpansionPortModeSet : os::kSioPortModeSet, call.value());
}

struct Command {
    int code;
    int (*run)(const Call& call);
};

constexpr Command kCommands[] = {
    {SIO_CN_STATS_GET, getStatistics},
    {SIO_CN_STATS_CLEAR, clearStatistics},
    {SIO_CN_RTS_ON, withValue<os::kSioRtsSet, 1>},
    {SIO_CN_RTS_OFF, withValue<os::kSioRtsSet, 0>},
    {SIO_CN_DTR_ON, withValue<os::kSioDtrSet, 1>},
    {SIO_CN_DTR_OFF, withValue<os::kSioDtrSet, 0>},
    {SIO_CN_FLUSH_INPUT, flushInput},
    {SIO_CN_FLUSH_OUTPUT, flushOutput},
    {SIO_CN_INPUT_COUNT, intoResult<os::kFioNread>},
    {SIO_CN_COMM_SET, setLine},
    {SIO_CN_TIMERS_SET, setTimers},
    {SIO_CN_TIMERS_GET, giveField<&sio_chan::port_block>},
    {SIO_CN_STATUS_GET, getLineStatus},
    {SIO_CN_COMM_GET, giveField<&sio_chan::line_settings>},
    {SIO_CN_RTS_PULSE, pulseRts},
    {SIO_CN_LAST_RX_TIME, intoResult<os::kSioLastRxTimeGet>},
    {SIO_CN_DCD_CALLBACK, withArgument<os::kSioDcdCallbackSet>},
    {SIO_CN_RX_CALLBACK, withArgument<os::kSioRxCallbackSet>},
    {SIO_CN_TX_CALLBACK, withArgument<os::kSioTxCallbackSet>},
    {SIO_CN_SPACE, withValue<os::kSioBreakSet, 1>},
    {SIO_CN_MARK, withValue<os::kSioBreakSet, 0>},
    {SIO_CN_FLAGS_GET, giveField<&sio_chan::open_flags>},
    {SIO_CN_FLAGS_SET, setFlags},
    {SIO_CN_SPLIT_BAUD, refuseSplitBaud},
    {SIO_CN_AUX_GET, giveField<&sio_chan::aux_block>},
    {SIO_CN_FIFO_GET, intoResult<os::kSioFifoControlGet>},
    {SIO_CN_FIFO_SET, neverFailing<withArgument<os::kSioFifoControlSet>>},
    {SIO_CN_MAP_WORD_SET, neverFailing<setMapWord>},
    {SIO_CN_UART_STATUS, intoResult<os::kSioUartStatusGet>},
    {SIO_CN_RX_INTS_GET, neverFailing<intoResult<os::kSioRxInterruptsGet>>},
    {SIO_CN_RX_INTS_RESET, neverFailing<withArgument<os::kSioRxInterruptsReset>>},
    {SIO_CN_PORT_MODE_SET, neverFailing<setPortMode>},
    {SIO_CN_RX_BUFFER_SET, setBufferSize<os::kFioRbufSet>},
    {SIO_CN_TX_BUFFER_SET, setBufferSize<os::kFioWbufSet>},
    {SIO_CN_LEVEL_CALLBACKS, withArgument<os::kSioLevelCallbacksSet>},
    {SIO_CN_MAP_WORD_GET, getMapWord},
    {os::kSioIicCountReset, passedThrough<os::kSioIicCountReset>},
    {os::kSioIicCountGet, passedThrough<os::kSioIicCountGet>},
    {os::kSioCardCallbackSet, passedThrough<os::kSioCardCallbackSet>},
    {os::kSioInterCharTimeoutSet, passedThrough<os::kSioInterCharTimeoutSet>},
    // Applications still give these, which meant something to earlier hardware.
    {5, doNothing},
    {7, doNothing},
    {10, doNothing},
    {19, doNothing},
    {21, doNothing},
    {25, doNothing},
};

} // namespace

int cntrl(int descriptor, int command, const void* argument, void* result)
{
    sio_chan* channel = channelOf(descriptor);
    if (!channel)
        return IO_ERR_BADDEV;
    // This has to come before the search: the handlers in the table work through `fd`, which
    // opening an HDLC port does not set.
    if (channel->isHdlc())
        return os::hdlc_ioctl(channel->hdlcPort(), command, argument, result);

    const Command* row = std::ranges::find(kCommands, command, &Command::code);
    return row == std::end(kCommands) ? IO_ERR_BADOP : row->run({*channel, argument, result});
}

} // namespace korva
