#include "shell/commands/hdlc_loop_back.h"

#include "foundation/executive/partition.h"
#include "foundation/executive/process.h"
#include "foundation/serial/sio.h"
#include "foundation/support/cleanup.h"
#include "foundation/support/text.h"
#include "korva8360/bsp_layer.h"
#include "korva8360/time_base.h"
#include "monitor/diagnostics/loop_back.h"
#include "monitor/upcalls.h"
#include "os/hdlc.h"
#include "shell/worker.h"

#include <algorithm>

namespace korva {
namespace {

using Group = hdlc_test_request::Group;

constexpr CommandStatus kPortsNotPrepared = 0x214;
constexpr CommandStatus kProcessNotRunning = 0x23C;

constexpr int kCycles = 100;
constexpr int kCyclesPerProgressLine = 10;
constexpr int kReceiveTicks = 50;
constexpr int kMissesTolerated = 4;
constexpr int kPollTicks = 100;
constexpr std::uint8_t kPreviousFrameMissed = 0xFF;

struct TestFrame {
    std::array<char, 3> head = {'A', 'B', 'C'};
    sbe64 microseconds = 0;
    std::array<char, 6> tail = {'L', 'M', 'N', 'O', 'P', 'Q'};
    std::uint8_t cycle = 0;
    std::uint8_t partition = 0;
};
static_assert(sizeof(TestFrame) == 19);

struct Port {
    int partition;
    const char* name;
    int mode;
    const char* label;

    int descriptor = -1;
    os::SemId arrived{}; ///< Of a receiver.
    TestFrame frame{};   ///< To send, or last received.
    std::size_t length = sizeof(TestFrame);
    int misses = 0;
    int received = 0;
};

/// By HDLC channel: each group's sender, then its receiver.
std::array<Port, os::kHdlcChannels> hdlcControl = {{
    {0, "HDL0", kSioReadWrite, "Local"},
    {0, "HDL1", kSioReadWrite | kSioNoCompletion, "Local"},
    {1, "HDL0", kSioReadWrite, "Expansion"},
    {1, "HDL1", kSioReadWrite | kSioNoCompletion, "Expansion"},
}};

void loopBackCallBack(int channel, const std::uint8_t* data, int length)
{
    Port& port = hdlcControl[channel];
    port.length = std::min<std::size_t>(length, sizeof(TestFrame));
    std::copy_n(data, port.length, recordBytes(port.frame).begin());
    ++port.received;
    if (port.arrived != os::SemId::none)
        os::semGive(port.arrived);
}

/// The partition chooses the board.
int openOnBoard(const Port& port)
{
    int descriptor = -1;
    int error = 0;
    {
        const InPartition onBoard(port.partition);
        descriptor = sio_open(port.name, port.mode);
        error = os::errnoGet();
    }
    os::errnoSet(error);
    return descriptor;
}

bool openPort(Port& port)
{
    const DeletionDeferred completes;
    const int descriptor = openOnBoard(port);
    if (descriptor < 0) {
        os::printf("ERROR: Could not open: %s '%s' err:%d (%s)\n", port.label, port.name, descriptor,
                   os::strerror(os::errnoGet()));
        return false;
    }
    port.descriptor = descriptor;
    if (&port == &hdlcControl.back())
        hdlcEnableRX(1);

    const int result = cntrl(descriptor, os::kHdlcReceiveRoutineSet, reinterpret_cast<const void*>(loopBackCallBack));
    if (result != 0)
        os::printf("ERROR: Could not set LOOPBACK_CALLBACK for %s '%s' (err:%d (%s))\n", port.label, port.name, result,
                   os::strerror(os::errnoGet()));
    return result == 0;
}

bool openHdlcPorts(const hdlc_test_request& request)
{
    bool opened = true;
    for (Port& port : hdlcControl) {
        if (request.groups[port.partition].enabled && !openPort(port))
            opened = false;
    }
    return opened;
}

/// The test of one pair.
class PairTest {
public:
    PairTest(hdlc_test_request& request, int board)
        : group_(request.groups[board]), verbose_(request.verbose), channel_(2 * board), sender_(hdlcControl[channel_]),
          receiver_(hdlcControl[channel_ + 1])
    {
    }

    void testPort(std::int64_t microseconds, int cycle)
    {
        if (!group_.enabled || group_.finished)
            return;
        sender_.frame = {.microseconds = microseconds,
                         .cycle = static_cast<std::uint8_t>(cycle),
                         .partition = receiver_.misses == 0 ? static_cast<std::uint8_t>(sender_.partition)
                                                            : kPreviousFrameMissed};
        takeArrival(os::kNoWait);
        if (!writeToPort())
            return;

        if (awaitFrame()) {
            receiver_.misses = 0;
            compareBuffers();
        } else if (receiver_.misses++ >= kMissesTolerated) {
            failWith(J685_StatusMessages("ERROR: No data received on port"));
        }
    }

private:
    bool writeToPort()
    {
        const int result = os::korva8360sendHDLCFrame(channel_, &sender_.frame, sizeof(TestFrame));
        if (result == 0)
            return true;
        failWith(J685_StatusMessages("ERROR: Error writing to %s port. Wrote:%d S/B:%zu err:%s\n", sender_.label,
                                     result, sizeof(TestFrame), os::strerror(os::errnoGet())));
        showMessageAtOnce();
        return false;
    }

    bool takeArrival(int timeout)
    {
        os::semTake(receiver_.arrived, timeout);
        return std::exchange(receiver_.received, 0) > 0;
    }

    bool awaitFrame()
    {
        if (takeArrival(kReceiveTicks))
            return true;
        cntrl(receiver_.descriptor, os::kHdlcRestartReceiver);
        os::taskDelay(1);
        return takeArrival(os::kNoWait);
    }

    void compareBuffers()
    {
        const auto sent = recordBytes(sender_.frame);
        const auto received = recordBytes(receiver_.frame).first(receiver_.length);
        if (std::ranges::equal(received, sent.first(received.size())))
            return;
        failWith(J685_StatusMessages("ERROR: %s HDLC: Data mismatch on '%s' ports\n", group_.label, sender_.label));
        showMessageAtOnce();
        if (verbose_)
            os::printf("      Sent[%s]\n  Received[%s]\n", frameText(sent).c_str(), frameText(received).c_str());
    }

    void failWith(HeapPtr<char> message)
    {
        group_.message = std::move(message);
        group_.status = -1;
        group_.finished = true;
    }

    void showMessageAtOnce()
    {
        if (verbose_ && group_.message)
            os::printf("\n%s HDLC: %s\n", group_.label, std::exchange(group_.message, nullptr).get());
    }

    Group& group_;
    bool verbose_;
    int channel_;
    Port& sender_;
    Port& receiver_;
};

void testHdlcPortsThread(void* argument)
{
    auto& request = *static_cast<hdlc_test_request*>(argument);
    const auto underTest = [](const Group& group) { return group.enabled && !group.finished; };

    if (request.verbose)
        os::printf("Test Cycle:   0\r");
    for (int cycle = 1; (cycle <= kCycles || request.continuous) && std::ranges::any_of(request.groups, underTest);
         ++cycle) {
        if (request.verbose && cycle % kCyclesPerProgressLine == 0)
            os::printf("Test Cycle: %3d\r", cycle);
        const std::int64_t now = korvaTickGetUsec();
        for (const int board : {0, 1})
            PairTest(request, board).testPort(now, cycle);
        if (ctrlCPressed()) {
            if (request.verbose)
                os::printf("\n\nCTRL-C detected: STOP\n");
            break;
        }
    }
    if (request.verbose)
        os::puts("");
}

CommandStatus testHdlcPorts(hdlc_test_request& request)
{
    switch (startTestProcess('*', testHdlcPortsThread, &request, &request.process)) {
    case WorkerFailure::spawn:
        return fail(kProcessNotRunning, "ERROR: Spawning HDLC LoopBack test process failed");
    case WorkerFailure::activation:
        return fail(kProcessNotRunning, "ERROR: Activating HDLC LoopBack process test");
    default:
        return kSuccess;
    }
}

} // namespace

CommandStatus HDLC_LoopBack(hdlc_test_request* request)
{
    const AutoLogoutSuspended stays;
    const CtrlCPolled polled;
    const Cleanup end([&] { endHdlcTest(*request); });
    request->verbose = true;
    if (const CommandStatus status = HDLC_LoopBack_Parallel_Test(request); status != kSuccess)
        return status;

    while (hdlcTestRunning(*request))
        os::taskDelay(kPollTicks);
    os::puts("");
    printHdlcSummary(*request);
    return kSuccess;
}

CommandStatus HDLC_LoopBack_Parallel_Test(hdlc_test_request* request)
{
    HDLC_CleanUp();
    for (Group& group : request->groups)
        group.finished = false;
    if (!openHdlcPorts(*request)) {
        HDLC_CleanUp();
        return kPortsNotPrepared;
    }

    const auto& [local, expansion] = request->groups;
    if (request->verbose)
        os::printf("Testing %s%s%s\n", local.enabled ? "Local HDLC ports " : "",
                   local.enabled && expansion.enabled ? "and " : "", expansion.enabled ? "Expansion HDLC ports" : "");
    for (const int receiver : {1, 3})
        hdlcControl[receiver].arrived = os::semBCreate(os::Queueing::priority, os::SemState::empty);
    return testHdlcPorts(*request);
}

bool hdlcTestRunning(const hdlc_test_request& request)
{
    return isRunning(request.process);
}

void printHdlcSummary(const hdlc_test_request& request)
{
    for (const Group& group : request.groups) {
        if (!group.enabled)
            continue;
        os::printf("%10s HDLC: ", group.label);
        if (group.status == 0 || group.message)
            os::puts(group.status == 0 ? "- Test Pass!" : group.message.get());
        else
            os::printf("status:%d\n", group.status);
    }
    os::puts("");
}

void endHdlcTest(hdlc_test_request& request)
{
    if (hdlcTestRunning(request))
        delete_p(request.process);
    for (Group& group : request.groups)
        group.message.reset();
    HDLC_CleanUp();
}

void HDLC_CleanUp()
{
    for (Port& port : hdlcControl) {
        if (port.descriptor >= 0) {
            cntrl(port.descriptor, os::kHdlcReceiveRoutineSet, nullptr);
            sio_close(std::exchange(port.descriptor, -1));
        }
        if (port.arrived != os::SemId::none)
            os::semDelete(std::exchange(port.arrived, os::SemId::none));
        port.misses = port.received = 0;
    }
}

HeapPtr<char> J685_StatusMessages(const char* format, ...)
{
    HeapPtr<char> message(format ? static_cast<char*>(korva::malloc(kMessageBufferSize)) : nullptr);
    if (message) {
        std::va_list arguments;
        va_start(arguments, format);
        setText({message.get(), kMessageBufferSize}, vformatted(format, arguments));
        va_end(arguments);
    }
    return message;
}

std::string frameText(std::span<const std::uint8_t> frame)
{
    std::string text;
    for (const std::uint8_t byte : frame)
        text += formatted("%s$%02x", text.empty() ? "" : " ", byte);
    return frame.empty() ? "len < 1" : text;
}

} // namespace korva
