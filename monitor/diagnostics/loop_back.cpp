/*
 * Sends packets out of a port and checks that the same bytes come back. J685_LoopBackTest saves
 * the port's settings and runPasses() repeats the passes of a continuous test; a Pass takes each
 * sequence through 256 patterns of send, receive and compare. A failed pattern ends the whole run,
 * while a sequence whose line cannot be set is noted and the next one still runs. Messages go
 * through StatusMessages, to the console or into the caller's state.
 */
#include "monitor/diagnostics/loop_back.h"

#include "foundation/serial/sio.h"
#include "foundation/support/cleanup.h"
#include "foundation/support/text.h"
#include "foundation/time/clock.h"
#include "monitor/upcalls.h"

#include <algorithm>
#include <numeric>

namespace korva {
namespace {

// One pattern for each byte value that a packet can start with.
constexpr int kPatterns = 256;
/// With carrier detection, the receiver discards this many characters while the carrier settles.
constexpr int kLeadIn = 2;
// As a constant expression, it stops the build if 2400 has no code.
constexpr int kLastSlowBaudCode = *baudCodeOf(2400);
constexpr int kAllInverted = 0xFFFF;
constexpr std::uint32_t kNoteworthyIicGrowth = 100;

constexpr int kProgressTicks = 6;
constexpr int kSequencePauseTicks = 50;
constexpr int kLongestUnkeyTicks = 1000;
constexpr int kBytesShown = 20;

std::uint32_t iicCount(const SerialTestState& state)
{
    std::uint32_t count = 0;
    cntrl(state.descriptor, os::kSioIicCountGet, nullptr, &count);
    return count;
}

void reportLineError(SerialTestState& state, int error)
{
    StatusMessages(&state, "SIO_CN_COMM_SET Error (err:%d [%s])\n", error, sio_ioError(error));
}

/// One pass over the sequences.
class Pass {
public:
    // The last pattern starts at offset 255 and may need two lead-in characters and a packet after
    // it, which the output buffer just covers. The input has one byte to spare for the surplus
    // character that receive() asks for.
    explicit Pass(SerialTestState& state)
        : state_(state), output_(state.packetSize + kPatterns + kLeadIn), input_(state.packetSize + 1),
          leadIn_((state.openMode & kSioModem) != 0 ? kLeadIn : 0)
    {
        // The byte wraps from 255 to 0, so the value at an offset is the offset modulo 256, and a
        // pattern is just a starting offset.
        std::iota(output_.bytes().begin(), output_.bytes().end(), std::uint8_t{0});
    }

    void releaseBuffers() { output_ = {}, input_ = {}; }

    CommandStatus run()
    {
        if (!output_ || !input_)
            return kNoFreeMemory;
        // Remembers a refused sequence while the others go on. It is returned only if none of them
        // fails, since a failure returns its own status at once.
        CommandStatus untested = kSuccess;
        for (int number = 0; number < std::ssize(state_.sequences) && !ctrlCPressed(); ++number) {
            if (!setUp(state_.sequences[number]))
                untested = kUnsupportedBaud;
            else if (const CommandStatus status = runSequence(number); status != kSuccess)
                return status;
        }
        return untested;
    }

private:
    bool setUp(PortSetup& setup)
    {
        const int code = setup.line.baudCode;
        if (!baudRate(code)) {
            StatusMessages(&state_, "Invalid Baud Rate Index:%d\n", code);
            return false;
        }
        // Unless the user gave the timing, each sequence starts again from the default timers, so
        // that an adjustment for a slow rate does not carry over to the next one.
        if (!state_.baudGiven) {
            state_.timing = J685_Test_Timers;
            if (code <= kLastSlowBaudCode)
                J685_Baud_Select(kBaudByNumber + kBaudRates[code], &setup, &state_.timing, 1);
            cntrl(state_.descriptor, SIO_CN_TIMERS_SET, &state_.timing);
        }

        const int result = cntrl(state_.descriptor, SIO_CN_COMM_SET, &setup.line);
        if (result == IO_ERR_INVLD_BR)
            StatusMessages(&state_, "Invalid Baud rate (%s) for %s\n", baudRate(code), state_.portName);
        else if (result != IO_ERR_OKAY)
            reportLineError(state_, result);
        // Covers the data bits that the line really carries: with 7 data bits it is (1 << 7) - 1,
        // or $7F. compare() relies on it.
        dataMask_ = (1U << (kFewestDataBits + (setup.line.control & kControlDataBits))) - 1;
        return result == IO_ERR_OKAY;
    }

    CommandStatus runSequence(int number)
    {
        const PortSetup& setup = state_.sequences[number];
        if (state_.verbose)
            os::printf("Test sequence #%d (%s/%s). . . ", number, baudRate(setup.line.baudCode), setup.format);
        if (state_.interCharacterTimeout != kNotGiven)
            cntrl(state_.descriptor, os::kSioInterCharTimeoutSet, byValue(state_.interCharacterTimeout));

        reads_ = readTime_ = 0;
        CommandStatus status = kSuccess;
        for (int pattern = 0; pattern < kPatterns && status == kSuccess && !ctrlCPressed(); ++pattern)
            status = runPattern(pattern);

        // No read has been made if Ctrl-C came before the first pattern, and the average would
        // then divide by zero.
        if (state_.verbose && state_.baudGiven && reads_ > 0)
            os::printf(" - Avg. read time:%ums", readTime_ / reads_);
        if (state_.verbose)
            os::puts("");
        os::taskDelay(kSequencePauseTicks);
        return status;
    }

    CommandStatus runPattern(int pattern)
    {
        if (state_.verbose) {
            // The three backspaces return the cursor, so that the next number overwrites this one.
            os::printf("%3d\b\b\b", pattern);
            os::taskDelay(kProgressTicks);
        }
        // Drops what an earlier pattern left behind, which would otherwise be read as the start of
        // this packet.
        cntrl(state_.descriptor, SIO_CN_FLUSH_INPUT);
        const std::uint32_t iicBefore = iicCount(state_);

        int mapWord = 0;
        if (state_.packedInversion) {
            cntrl(state_.descriptor, SIO_CN_MAP_WORD_GET, nullptr, &mapWord);
            // Tests the port with the opposite inversion: a fully inverted map word becomes 0, and
            // any other becomes $FFFF. The word read before is put back below, also after a
            // failure.
            cntrl(state_.descriptor, SIO_CN_MAP_WORD_SET, byValue(mapWord == kAllInverted ? 0 : kAllInverted));
        }
        const CommandStatus status = send(pattern) ? receive(pattern, iicBefore) : kWriteFailed;
        if (state_.packedInversion)
            cntrl(state_.descriptor, SIO_CN_MAP_WORD_SET, byValue(mapWord));

        // RTS must drop before the next pattern starts, and this wait follows a failed pattern
        // too.
        awaitUnkeyed();
        return status;
    }

    bool send(int pattern)
    {
        // The packet goes out in blocks, the last one perhaps shorter: a packet of 10 with a
        // lead-in of 2 and a block size of 5 is written as 5, 5 and 2. Without a block size it is
        // one write.
        for (auto rest = output_.bytes().subspan(pattern, leadIn_ + state_.packetSize); !rest.empty();) {
            const int left = static_cast<int>(rest.size());
            const int length = state_.blockSize > 0 ? std::min(state_.blockSize, left) : left;
            // Cleared so that an error found afterwards belongs to this write. A short write
            // counts as a failure and is not continued.
            os::errnoSet(0);
            if (const int written = sio_write(state_.descriptor, rest.data(), length); written != length) {
                reportFailure("Write", pattern, written, os::errnoGet());
                return false;
            }
            rest = rest.subspan(length);
        }
        return true;
    }

    CommandStatus receive(int pattern, std::uint32_t iicBefore)
    {
        // Overwrites the previous packet with $FF, $FE and so on, so that its bytes cannot pass
        // for newly received ones.
        for (std::size_t i = 0; i < input_.size(); ++i)
            input_.data()[i] = static_cast<std::uint8_t>(~i);
        os::taskDelay(sio_calcCharTimeMs(state_.descriptor, 1));

        // Asking for one more shows a character that should not be there, and ends the read by the silence.
        const int wanted = state_.packetSize + (state_.timing.rxChar > 0 ? 1 : 0);
        const std::uint32_t start = korvaTickGet();
        os::errnoSet(0);
        const int length = sio_read(state_.descriptor, input_.data(), wanted);
        const int error = os::errnoGet();
        readTime_ += korvaTickGet() - start;
        ++reads_;

        // A surplus character makes the length packetSize + 1, which fails this test as a short
        // read does. The comparison skips the lead-in that the receiver dropped: pattern 10 with a
        // lead-in of 2 must begin with 12.
        if (length == state_.packetSize)
            return compare(pattern + leadIn_);
        // Traffic on the IIC bus holds up the receiver, which is not the port's fault.
        if (length >= 0 && error == 0 && iicCount(state_) != iicBefore)
            return kSuccess;
        reportFailure("Read", pattern, length, error);
        return kReadFailed;
    }

    CommandStatus compare(int offset)
    {
        const auto sent = output_.bytes().subspan(offset, state_.packetSize);
        const auto received = input_.bytes().first(state_.packetSize);
        // Both sides are masked, because the upper bits are lost on a narrower line: with 7 data
        // bits, $81 arrives as $01 and still matches.
        const auto masked = [this](std::uint8_t byte) { return byte & dataMask_; };
        const auto difference = std::ranges::mismatch(received, sent, {}, {}, masked);
        if (difference.in1 == received.end())
            return kSuccess;

        const int at = static_cast<int>(difference.in1 - received.begin());
        StatusMessages(&state_, "Mismatch input[%d]:$%02x <> output[%d]:$%02x\n", at, received[at], offset + at,
                       sent[at]);
        const auto around = [&](std::span<const std::uint8_t> packet) {
            std::string text;
            // Shows up to 20 bytes around the mismatch, cut at the ends of the packet: at index 30
            // they are 20 to 39, at index 3 they are 0 to 19.
            const int first = std::max(0, at - kBytesShown / 2);
            for (int i = first; i < std::min(first + kBytesShown, state_.packetSize); ++i)
                text += formatted("$%02x ", packet[i]);
            return text;
        };
        StatusMessages(&state_, "\nOutput:%s\n Input:%s\n\n", around(sent).c_str(), around(received).c_str());
        return kDataMismatch;
    }

    void reportFailure(const char* step, int pattern, int result, int error)
    {
        // A timeout is told by the result, so it is tested before the error number.
        if (result == IO_ERR_TIMEOUT)
            StatusMessages(&state_, "%s failed(#%d): TIMEOUT\n", step, pattern);
        else if (error != 0)
            StatusMessages(&state_, "%s failed(#%d): %sStatus:%d err:%s\n", step, pattern, step, result,
                           os::strerror(error));
        else
            StatusMessages(&state_, "%s failed(#%d): %sStatus:%d\n", step, pattern, step, result);
    }

    void awaitUnkeyed() const
    {
        os::LineStatus status{};
        // Gives up silently after 1000 ticks, or at once if the status cannot be read, so a line
        // that stays keyed cannot hang the test.
        for (int ticks = 0; ticks < kLongestUnkeyTicks; ++ticks) {
            if (cntrl(state_.descriptor, SIO_CN_STATUS_GET, nullptr, &status) != IO_ERR_OKAY ||
                (status.lines & os::kLineRts) == 0)
                return;
            os::taskDelay(1);
        }
    }

    SerialTestState& state_;
    Buffer output_;
    Buffer input_;
    int leadIn_;
    unsigned dataMask_ = 0;
    std::uint32_t reads_ = 0;
    std::uint32_t readTime_ = 0;
};

CommandStatus loopbackBody(SerialTestState& state)
{
    // Each pass allocates its buffers anew, so a continuous test holds none between passes.
    Pass pass(state);
    const Cleanup release([&] { pass.releaseBuffers(); });
    return pass.run();
}

// Tries the line settings of the first sequence before any pass. The rate may have no name, and is
// then shown as "?".
bool setUsersLine(SerialTestState& state)
{
    const sio_line_settings& line = state.sequences.front().line;
    const int result = cntrl(state.descriptor, SIO_CN_COMM_SET, &line);
    if (result == IO_ERR_INVLD_BR)
        StatusMessages(&state, "Baud rate (%s) not supported on this port\n",
                       baudRate(line.baudCode) ? baudRate(line.baudCode) : "?");
    else if (result != IO_ERR_OKAY)
        reportLineError(state, result);
    return result == IO_ERR_OKAY;
}

CommandStatus runPasses(SerialTestState& state)
{
    const std::uint32_t iicBefore = iicCount(state);
    if (state.verbose)
        cntrl(state.descriptor, SIO_CN_RX_INTS_RESET);
    const std::uint32_t start = rtc_counter();

    CommandStatus status = kSuccess;
    // The first pass always starts; further ones need a continuous test, success so far and no
    // Ctrl-C.
    for (int pass = 1; pass == 1 || (state.continuous && status == kSuccess && !ctrlCPressed()); ++pass) {
        if (state.continuous && state.verbose) {
            os::printf("\nSuper Loop #%d - Running Time:", pass);
            displayElapsedTime(start, rtc_counter());
        }
        status = loopbackBody(state);
    }

    // The unsigned difference stays right when the counter wraps. A growth of 100 is still passed
    // over, and 101 is reported.
    if (const std::uint32_t growth = iicCount(state) - iicBefore; growth > kNoteworthyIicGrowth)
        StatusMessages(&state, "IIC:%u\n", growth);
    if (state.verbose) {
        std::uint64_t interrupts = 0;
        cntrl(state.descriptor, SIO_CN_RX_INTS_GET, nullptr, &interrupts);
        StatusMessages(&state, "Rx Interrupt Count:%lld\n", static_cast<long long>(interrupts));
    }
    // A failure takes precedence over Ctrl-C. An interrupted test without a failure still returns
    // kSuccess, and only the message tells that it is incomplete.
    StatusMessages(&state, "%s\n",
                   status != kSuccess ? "Test Failed !"
                   : ctrlCPressed()   ? "Ctrl-C entered - Test incomplete"
                                      : "Test Pass !");
    if (state.verbose) {
        os::printf("Elapsed Time:");
        displayElapsedTime(start, rtc_counter());
    }
    return status;
}

} // namespace

CommandStatus J685_LoopBackTest(SerialTestState* state)
{
    const int port = state->descriptor;
    sio_line_settings formerLine{};
    sio_port_block formerTiming{};
    cntrl(port, SIO_CN_COMM_GET, nullptr, &formerLine);
    cntrl(port, SIO_CN_TIMERS_GET, nullptr, &formerTiming);
    // Set up once the former settings are read and before the first change, so that every return
    // below restores them.
    const Cleanup restore([&] {
        // A port that was never set has no stop bits on record, and runs as it did at power-on.
        cntrl(port, SIO_CN_COMM_SET, formerLine.stopBits != 0 ? &formerLine : &k9600Baud8N1);
        cntrl(port, SIO_CN_TIMERS_SET, &formerTiming);
    });

    cntrl(port, SIO_CN_TIMERS_SET, &state->timing);
    // Only a rate from the user is tried up front, and its refusal ends the test before any pass.
    // Otherwise each sequence sets its own line in Pass::setUp().
    return state->baudGiven && !setUsersLine(*state) ? kUnsupportedBaud : runPasses(*state);
}

} // namespace korva
