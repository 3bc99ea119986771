#include "shell/commands/parallel_loop_back.h"

#include "foundation/executive/process.h"
#include "foundation/serial/port_table.h"
#include "foundation/serial/sio.h"
#include "foundation/support/cleanup.h"
#include "foundation/support/text.h"
#include "foundation/time/clock.h"
#include "monitor/diagnostics/loop_back.h"
#include "monitor/upcalls.h"
#include "shell/commands/hdlc_loop_back.h"
#include "shell/commands/panic_hook.h"
#include "shell/worker.h"

#include <algorithm>

namespace korva {
namespace {

constexpr CommandStatus kRateRefused = 0x20C;
constexpr CommandStatus kRateNotAccepted = 0x20D;
constexpr CommandStatus kNotAllPassed = 0x228;

constexpr int kPauseTicks = 100;
constexpr int kPassTicks = 1000;
constexpr int kPassesAfterCtrlC = 5;
constexpr std::size_t kShortestRange = 3;

constexpr std::array pstCommand_ValidBauds = {134,  150,  300,  600,   1050,  1200,  2400,
                                              4800, 7200, 9600, 19200, 38400, 57600, 115200};
constexpr std::array<const char*, kSerialBoards> kBoardNames = {"COM1 - COM7", "CB-1 - CB-7", "CC-1 - CC-7",
                                                                "CD-1 - CD-7", "CE-1 - CE-7"};

struct PortControl {
    Pid process = Pid::none;
    int status = -1;
    SerialTestState test;

    [[nodiscard]] char character() const { return test.portName[kPortNameLength - 1]; }
    void close()
    {
        if (test.descriptor >= 0)
            sio_close(std::exchange(test.descriptor, -1));
    }
};

const char* displayName(char port)
{
    return sio_getDisplayName(formatted("COM%c", port).c_str());
}

void loopBackTestProcess(void* argument)
{
    auto& port = *static_cast<PortControl*>(argument);
    port.status = J685_LoopBackTest(&port.test);
    port.close();
}

/// One run of the command. It lies on the shell's stack, where the test processes can reach it.
class Run {
public:
    explicit Run(const ParallelTestRequest& request)
        : request_(request), hdlc_(request.localHdlc, request.expansionHdlc)
    {
    }

    CommandStatus testBoards()
    {
        if (const CommandStatus status = request_.baud ? selectRate() : kSuccess; status != kSuccess)
            return status;
        showParameters();
        if (const CommandStatus status = withHdlc() ? startHdlc() : kSuccess; status != kSuccess)
            return status;

        for (const int board : request_.boards) {
            for (const char character : kPortCharacters.substr(1 + board * kPortsPerCard, kPortsPerCard))
                start(portControl_[portCount_++], character);
        }
        if (!unfinished().empty() || withHdlc())
            awaitPorts();
        if (withHdlc())
            stopHdlc();
        return summarise();
    }

    void end()
    {
        for (PortControl& port : ports()) {
            if (isRunning(port.process))
                delete_p(port.process);
            port.close();
            port.test.messages.reset();
        }
        if (withHdlc())
            endHdlcTest(hdlc_);
    }

private:
    [[nodiscard]] bool withHdlc() const { return request_.localHdlc || request_.expansionHdlc; }
    std::span<PortControl> ports() { return std::span(portControl_).first(portCount_); }

    CommandStatus selectRate()
    {
        const int rate = J685_Baud_Select(toAddress(request_.baud), sequences_.data(), &timing_, sequences_.size());
        if (rate < 0)
            return kRateRefused;
        if (std::ranges::count(pstCommand_ValidBauds, rate) == 0)
            return fail(kRateNotAccepted, "ERROR: Baud rate %d is not supported.", rate);
        adjustTiming(timing_, request_.timing ? &*request_.timing : nullptr, rate, request_.packetSize);
        os::printf("WARNING: All tests will be conducted at %s Baud\n", baudRate(sequences_.front().line.baudCode));
        return kSuccess;
    }

    void showParameters() const
    {
        os::puts("\nTest parameters:");
        for (int number = 0; const PortSetup& setup : sequences_)
            os::printf("Test sequence #%d: %s/%s\n", number++, baudRate(setup.line.baudCode), setup.format);
        os::printf("\nPacket Size: %d\n", request_.packetSize);
        os::taskDelay(kPauseTicks);
        for (int position = 1; const int board : request_.boards)
            os::printf("%d) Testing board #%d (%s)\n", position++, board, kBoardNames[board]);
        os::taskDelay(kPauseTicks);
    }

    CommandStatus startHdlc()
    {
        for (std::size_t position = request_.boards.size(); const auto& group : hdlc_.groups) {
            if (group.enabled)
                os::printf("%zu) Testing HDLC: %s Ports\n", ++position, group.label);
        }
        hdlc_.continuous = true;
        return HDLC_LoopBack_Parallel_Test(&hdlc_);
    }

    void start(PortControl& port, char character) const
    {
        SerialTestState& test = port.test;
        setText(test.portName, formatted("COM%c", character));
        test.sequences = sequences_;
        test.timing = timing_;
        test.baudGiven = request_.baud != nullptr;
        test.continuous = request_.continuous;
        test.packetSize = request_.packetSize;

        test.descriptor = sio_open(test.portName, test.openMode);
        if (test.descriptor < 0) {
            port.status = test.descriptor;
            test.messages = port.status == IO_ERR_INUSE
                                ? J685_StatusMessages("ERROR: Port is in use - cannot run test")
                                : J685_StatusMessages("ERROR: Could not open port. Err:%s (%s)",
                                                      sio_ioError(port.status), os::strerror(os::errnoGet()));
            return;
        }

        const WorkerFailure failure = startTestProcess(character, loopBackTestProcess, &port, &port.process);
        if (failure != WorkerFailure::none) {
            const bool spawned = failure == WorkerFailure::activation;
            port.status = spawned ? -2 : -1;
            test.messages = J685_StatusMessages("%s", spawned ? "ERROR: Activating LoopBack process test"
                                                              : "ERROR: Spawning LoopBack test process failed");
            port.close();
        }
        os::taskDelay(kPauseTicks);
    }

    /// Their last characters.
    std::string unfinished()
    {
        std::string characters;
        for (const PortControl& port : ports()) {
            if (isRunning(port.process))
                characters += port.character();
        }
        return characters;
    }

    void awaitPorts()
    {
        const std::uint32_t start = rtc_counter();
        std::string waiting = unfinished();
        os::printf("\nWaiting for %zu tests to complete (Ctrl-C to stop) ...\n", waiting.size());
        for (int pass = 1, sinceCtrlC = 0; pass == 1 || (!waiting.empty() && sinceCtrlC < kPassesAfterCtrlC); ++pass) {
            if (ctrlCPressed() && sinceCtrlC++ == 0)
                os::puts("\n*** Ctrl-C entered! ***");
            os::taskDelay(kPassTicks);
            waiting = unfinished();
            const char* allDone =
                ctrlCPressed() ? "- Ctrl-C entered - Tests Incomplete!" : "- None! All ports tests complete";
            os::printf("%2d) Waiting for %zu: %s - Elapsed time:%s\n", pass, waiting.size(),
                       waiting.empty() ? allDone : waitingList(waiting).c_str(),
                       hoursMinutesSeconds(rtc_counter() - start).c_str());
        }
        if (!waiting.empty()) {
            os::puts(waitingList(waiting).c_str());
            cancelInputAndOutput();
        }
    }

    void cancelInputAndOutput()
    {
        for (const PortControl& port : ports()) {
            if (!isRunning(port.process))
                continue;
            os::printf("Canceling Task I/O: port[%s] task Status:$%04x\n", port.test.portName, status_p(port.process));
            os::ioctl(getSioFd(port.test.descriptor), os::kFioCancel);
        }
    }

    void stopHdlc()
    {
        for (auto& group : hdlc_.groups)
            group.finished = true;
        for (os::taskDelay(kPauseTicks); hdlcTestRunning(hdlc_); os::taskDelay(kPauseTicks))
            os::puts("Waiting for HDLC to exit");
    }

    CommandStatus summarise()
    {
        os::puts("\nPort Test Summary:");
        const char* noVerdict = ctrlCPressed() ? "Ctrl-C entered - Test incomplete" : "Test status unknown";
        for (const PortControl& port : ports())
            os::printf("Port: %s - %s\n", displayName(port.character()),
                       port.test.messages ? port.test.messages.get() : noVerdict);

        const auto passed = static_cast<std::size_t>(std::ranges::count(ports(), 0, &PortControl::status));
        if (!ctrlCPressed())
            os::printf("Serial: %zu out of %zu passed\n", passed, portCount_);
        if (withHdlc())
            printHdlcSummary(hdlc_);
        return passed == portCount_ ? kSuccess : kNotAllPassed;
    }

    const ParallelTestRequest& request_;
    TestSequences sequences_ = J685_Test_Setup;
    sio_port_block timing_ = J685_Test_Timers;
    hdlc_test_request hdlc_;
    std::array<PortControl, kSerialBoards * kPortsPerCard> portControl_;
    std::size_t portCount_ = 0;
};

} // namespace

CommandStatus PST(const ParallelTestRequest& request)
{
    const CtrlCPolled polled;
    const StoppedByKernelPanic stoppable;

    if (request.boards.empty()) {
        hdlc_test_request hdlc(request.localHdlc, request.expansionHdlc);
        hdlc.continuous = request.continuous;
        return HDLC_LoopBack(&hdlc);
    }
    Run run(request);
    const Cleanup end([&] { run.end(); });
    return run.testBoards();
}

std::string waitingList(std::string_view ports)
{
    std::string list;
    while (!ports.empty()) {
        std::size_t length = 1;
        while (length < ports.size() && ports[length] == ports[length - 1] + 1)
            ++length;
        list += formatted("%s%s", list.empty() ? "" : ",", displayName(ports.front()));
        if (length >= kShortestRange)
            list += formatted("-%s", displayName(ports[length - 1]));
        ports.remove_prefix(length >= kShortestRange ? length : 1);
    }
    return list;
}

} // namespace korva
