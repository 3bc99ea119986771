#include "platform/host/serial/hdlc.h"

#include "os/clock.h"
#include "os/hdlc.h"
#include "platform/host/serial/driver_task.h"
#include "platform/host/serial/terminal.h"

#include <algorithm>

namespace host {
namespace {

constexpr int kChannelsPerBoard = 2;
constexpr int kTicksPerFrame = 2;
constexpr std::size_t kMostUnreadFrames = 32;
constexpr std::uint16_t kErrorOverrun = 0x0001;
constexpr std::uint32_t kStateIdle = 1;

using Frame = std::vector<std::uint8_t>;

struct Trace {
    os::HdlcTrace routines;
    std::uint32_t frames;
};

/// What lasts from an open to the close.
struct Use {
    bool open = false;
    os::HdlcConfiguration configuration{};
    os::HdlcAddress remote{};
    os::HdlcStatistics statistics{0, 0, 0, kStateIdle};
    os::HdlcTxHistory sent{};
    os::HdlcRxHistory received{};
    os::HdlcReceiveRoutine receiveRoutine = nullptr;
    std::array<Trace, 2> traces{}; ///< By direction.
    std::deque<Frame> unread;
};

struct Driver {
    struct Channel {
        Use use;
        WaitQueue readers{"HDLC frame"};
        Alarm transmission;
    };

    std::array<Channel, os::kHdlcChannels> channels;
    std::array<bool, os::kHdlcChannels / kChannelsPerBoard> cables{};
    DriverTask receiver{"tHdlcRx"};
    DriverTask tracer{"tHdlcTrace"}; ///< Its callbacks are slow, and must not hold up the frames.
};

Driver& driver()
{
    static auto& state = *new Driver;
    return state;
}

/// Null, with the error number set, unless the channel is open.
Use* useOf(int channel)
{
    schedulingPoint();
    if (channel >= 0 && channel < os::kHdlcChannels && driver().channels[channel].use.open)
        return &driver().channels[channel].use;
    fail(EBADF);
    return nullptr;
}

void trace(int channel, int direction, const Frame& frame)
{
    Trace& trace = driver().channels[channel].use.traces[direction];
    if (!trace.routines.frame || !trace.routines.allocate)
        return;
    ++trace.frames;
    os::HdlcFrameDescriptor* descriptor = trace.routines.allocate(channel, direction);
    if (!descriptor)
        return;
    std::copy_n(frame.begin(), std::min(frame.size(), descriptor->data.size()), descriptor->data.begin());
    descriptor->length = frame.size();
    descriptor->number = trace.frames;
    driver().tracer.post([&trace, channel, descriptor] {
        if (trace.routines.frame)
            trace.routines.frame(channel, descriptor);
    });
}

void deliver(int channel, const Use& sender, const Frame& frame)
{
    Use& use = driver().channels[channel].use;
    if (!use.open)
        return;
    trace(channel, os::kHdlcReceive, frame);
    use.received = {static_cast<std::uint16_t>(frame.size()), sender.configuration.local.low, sender.remote.low,
                    os::tickGet()};

    if (use.receiveRoutine) {
        driver().receiver.post([routine = &use.receiveRoutine, channel, frame] {
            if (*routine)
                (*routine)(channel, frame.data(), static_cast<int>(frame.size()));
        });
    } else if (use.unread.size() < kMostUnreadFrames) {
        use.unread.push_back(frame);
        driver().channels[channel].readers.wakeAll();
    } else {
        use.statistics.lastRxError = kErrorOverrun;
    }
}

/// Until the frame on the line has left. False where waiting is not possible.
bool awaitTransmitter(int channel)
{
    while (driver().channels[channel].transmission.running()) {
        if (os::intContext())
            return false;
        os::taskDelay(1);
    }
    return true;
}

template <typename Record>
int accept(Record& slot, const void* argument)
{
    if (!argument)
        return fail(EINVAL);
    slot = *static_cast<const Record*>(argument);
    return os::kOk;
}

} // namespace

void fitHdlcCable(int board)
{
    driver().cables.at(board) = true;
}

} // namespace host

namespace os {

using host::driver;
using host::useOf;

int hdlc_open(int channel, int /*flags*/, bool cardUsable, int /*partition*/)
{
    host::schedulingPoint();
    if (channel < 0 || channel >= (cardUsable ? kHdlcChannels : host::kChannelsPerBoard))
        return host::fail(ENODEV);
    return std::exchange(driver().channels[channel].use.open, true) ? host::fail(EBUSY) : kOk;
}

int hdlc_close(int channel)
{
    host::Use* use = useOf(channel);
    if (!use)
        return kError;
    host::awaitTransmitter(channel);
    *use = {};
    driver().channels[channel].readers.wakeAll();
    return kOk;
}

int hdlc_read(int channel, void* buffer, int capacity)
{
    host::Use* use = useOf(channel);
    if (use && use->unread.empty())
        driver().channels[channel].readers.wait(std::max(use->configuration.rxMessageTime, 0));
    if (!use || !use->open)
        return host::fail(EBADF);
    if (use->unread.empty())
        return 0;

    const host::Frame frame = std::move(use->unread.front());
    use->unread.pop_front();
    const int length = std::min(static_cast<int>(frame.size()), std::max(capacity, 0));
    std::copy_n(frame.begin(), length, static_cast<std::uint8_t*>(buffer));
    return length;
}

int hdlc_write(int channel, const void* frame, int length)
{
    host::Use* use = useOf(channel);
    if (!use)
        return kError;
    if (!frame || length <= 0 || length > kHdlcMaxFrame)
        return host::fail(EINVAL);

    const auto* bytes = static_cast<const std::uint8_t*>(frame);
    const host::Frame copy(bytes, bytes + length);
    use->sent = {tickGet(), static_cast<std::uint32_t>(length)};
    if (!host::awaitTransmitter(channel))
        return host::fail(EBUSY);
    host::trace(channel, kHdlcTransmit, copy);
    driver().channels[channel].transmission.start(host::kTicksPerFrame, [channel, use, copy] {
        if (driver().cables[channel / host::kChannelsPerBoard])
            host::deliver(channel ^ 1, *use, copy);
    });
    host::schedulingPoint();
    return length;
}

int korva8360sendHDLCFrame(int channel, const void* frame, int length)
{
    return hdlc_write(channel, frame, length) == kError ? kError : kOk;
}

int hdlc_ioctl(int channel, int request, const void* argument, void* result)
{
    host::Use* use = useOf(channel);
    if (!use)
        return kError;
    const auto room = reinterpret_cast<std::intptr_t>(result);
    switch (request) {
    case kHdlcRestartReceiver:
        use->statistics.lastRxError = 0;
        return kOk;
    case kHdlcStatisticsGet:
        return host::answer(room, use->statistics);
    case kHdlcTxHistoryGet:
        return host::answer(room, use->sent);
    case kHdlcRxHistoryGet:
        return host::answer(room, use->received);
    case kHdlcConfigure:
        return host::accept(use->configuration, argument);
    case kHdlcRemoteAddressSet:
        return host::accept(use->remote, argument);
    case kHdlcRxTraceSet:
    case kHdlcTxTraceSet: {
        driver().tracer.start();
        host::Trace& trace = use->traces[request == kHdlcRxTraceSet ? kHdlcReceive : kHdlcTransmit];
        trace.frames = 0;
        return host::accept(trace.routines, argument);
    }
    case kHdlcReceiveRoutineSet:
        driver().receiver.start();
        use->receiveRoutine = reinterpret_cast<HdlcReceiveRoutine>(const_cast<void*>(argument));
        return kOk;
    default:
        return host::fail(ENOTSUP);
    }
}

} // namespace os
