#include "shell/commands/hdlc_trace.h"

#include "foundation/serial/port_table.h"
#include "foundation/serial/sio.h"
#include "foundation/support/cleanup.h"
#include "foundation/support/text.h"
#include "monitor/upcalls.h"
#include "os/hdlc.h"
#include "shell/commands/hdlc_loop_back.h"

#include <algorithm>

namespace korva {
namespace {

constexpr CommandStatus kNoUsableCard = 0x20A;
constexpr CommandStatus kInvalidBoard = 0x20B;
// The second port's is one more.
constexpr CommandStatus kFirstPortNotOpen = 0x214;
constexpr CommandStatus kFirstPortRefuses = 0x21E;

constexpr int kPortsPerBoard = 2;
constexpr std::uint32_t kBytesShown = 19;
constexpr int kPauseTicks = 10;
constexpr int kPollTicks = 100;

/// One direction of a port. Descriptors come back in the order in which they were handed out.
struct Direction {
    std::array<os::HdlcFrameDescriptor, 250> pool;
    std::size_t next;
    std::size_t inUse;
    std::uint32_t frames;

    os::HdlcFrameDescriptor* getNext()
    {
        if (inUse == pool.size() - 1)
            return nullptr;
        ++inUse;
        return &pool[std::exchange(next, (next + 1) % pool.size())];
    }
    void putThis() { inUse -= inUse > 0 ? 1 : 0; }
};

struct TracedPort {
    int descriptor;
    Direction received;
    Direction sent;
};

std::array<TracedPort, kPortsPerBoard> hdlcCtrl;
/// Where the callbacks print, since they run in the driver's task.
int engineersTerminal;

Direction& directionOf(int channel, int direction)
{
    TracedPort& port = hdlcCtrl[channel % kPortsPerBoard];
    return direction == os::kHdlcReceive ? port.received : port.sent;
}

os::HdlcFrameDescriptor* allocCallBack(int channel, int direction)
{
    return directionOf(channel, direction).getNext();
}

void showFrame(const char* label, int channel, Direction& direction, const os::HdlcFrameDescriptor* frame)
{
    if (!frame)
        return;
    const std::uint32_t length = std::min(frame->length, kBytesShown);
    os::fdprintf(engineersTerminal, "%s: chan:%d: len:%2u [%s]\n", label, channel, length,
                 frameText(std::span(frame->data).first(length)).c_str());
    os::taskDelay(kPauseTicks);
    if (++direction.frames < frame->number) {
        os::fdprintf(engineersTerminal, "Missed %u\n", frame->number - direction.frames);
        direction.frames = frame->number;
    }
    direction.putThis();
}

void txCallback(int channel, os::HdlcFrameDescriptor* frame)
{
    showFrame("TX", channel, directionOf(channel, os::kHdlcTransmit), frame);
}

void rxCallback(int channel, os::HdlcFrameDescriptor* frame)
{
    showFrame("RX", channel, directionOf(channel, os::kHdlcReceive), frame);
}

bool verifyPmcFpga()
{
    int major = 0;
    int minor = 0;
    return sio_getPmcFpgaInfo(&major, &minor) == 0 && fpgaSupportsHdlc(major, minor);
}

std::string portName(int board, int port)
{
    return formatted("HDL%d", kPortsPerBoard * board + port);
}

void removeCallbacks()
{
    const os::HdlcTrace none{};
    for (const TracedPort& port : hdlcCtrl) {
        cntrl(port.descriptor, os::kHdlcTxTraceSet, &none);
        cntrl(port.descriptor, os::kHdlcRxTraceSet, &none);
    }
}

CommandStatus trace(int board)
{
    static constexpr os::HdlcTrace kSent{txCallback, allocCallBack};
    static constexpr os::HdlcTrace kReceived{rxCallback, allocCallBack};

    const CtrlCPolled polled;
    const Cleanup remove(removeCallbacks);
    engineersTerminal = os::ioTaskStdGet(os::taskIdSelf(), os::kStdOut);
    for (int port = 0; port < kPortsPerBoard; ++port) {
        if (cntrl(hdlcCtrl[port].descriptor, os::kHdlcTxTraceSet, &kSent) != 0)
            return fail(kFirstPortRefuses + port, "ERROR: Could not install %s call back on port '%s'",
                        port == 0 ? "TX" : "RX", portName(board, port).c_str());
        cntrl(hdlcCtrl[port].descriptor, os::kHdlcRxTraceSet, &kReceived);
    }
    while (!ctrlCPressed())
        os::taskDelay(kPollTicks);
    return kSuccess;
}

} // namespace

CommandStatus DA(int board)
{
    if (board != 0 && board != 1)
        return fail(kInvalidBoard, "ERROR: Invalid HDLC board specified:'%d'", board);
    if (board == 1 && !verifyPmcFpga())
        return fail(kNoUsableCard, "ERROR: THE PMC card is not installed, or has an invalid FPGA version");

    for (int port = 0; port < kPortsPerBoard; ++port) {
        const std::string name = portName(board, port);
        hdlcCtrl[port] = {sio_isHdlcOpen(name.c_str()), {}, {}};
        if (hdlcCtrl[port].descriptor < 0)
            return fail(kFirstPortNotOpen + port, "ERROR: HDLC port '%s' is not open", name.c_str());
    }
    return trace(board);
}

} // namespace korva
