#include "monitor/diagnostics/serial_command.h"

#include "foundation/serial/sio.h"
#include "foundation/support/address.h"
#include "foundation/support/cleanup.h"
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "monitor/diagnostics/line_toggles.h"
#include "monitor/diagnostics/port_argument.h"
#include "monitor/upcalls.h"

#include <algorithm>

namespace korva {
namespace {

constexpr CommandStatus kOptionError = 523;
constexpr CommandStatus kPortInUse = 536;
constexpr CommandStatus kPortNotOpened = 537;

constexpr std::size_t kFirstOption = 3;
constexpr int kLongestInterCharacterTimeout = 99999;

/// Reads the options of the loop-back test into its state. What fails has said why.
class Options {
public:
    Options(Arguments arguments, SerialTestState& state) : rest_(arguments.subspan(kFirstOption)), state_(state) {}

    const char* baud = nullptr;
    std::optional<TimingList> timing;
    bool withoutCts = false;
    bool withDcd = false;

    bool parse()
    {
        while (!rest_.empty()) {
            if (!parseOne(take()))
                return false;
        }
        return true;
    }

private:
    bool parseOne(const char* argument)
    {
        switch (switchLetter(argument)) {
        case kNotASwitch:
            return !std::exchange(baud, argument) || refuse(formatted("Error: Unknown parameter: '%s'", argument));
        case 'T':
            return follows("timing parameters") && parseTiming();
        case 'D':
            return follows("packet size") && parseSizes();
        case 'I':
            return follows("IC_TO") && parseInterCharacterTimeout();
        case 'P':
            return state_.packedInversion = follows("Packed Inversion");
        case 'C':
            return state_.continuous = true;
        case 'X':
            return withoutCts = true;
        case 'Q':
            return withDcd = true;
        default:
            return refuse(formatted("Error: Unknown option: '%s'", argument));
        }
    }

    bool parseTiming()
    {
        if (rest_.empty() || J685_Get_Switch(rest_.front()) != kNotASwitch)
            return true;
        TimingList list{};
        if (J685_ParseStringOfNumbers(take(), list.data(), list.size()) != 0)
            return false;
        if (std::ranges::any_of(list, [](int value) { return value != kNotGiven; }))
            timing = list;
        return true;
    }

    bool parseSizes()
    {
        if (rest_.empty())
            return refuse("Error: Missing packet size");
        std::array<int, 2> sizes{};
        const auto& [packet, block] = sizes;
        if (J685_ParseStringOfNumbers(take(), sizes.data(), sizes.size()) != 0 || !checkPacketSize(packet))
            return false;
        if (block != kNotGiven && (block < 1 || block > packet))
            return refuse(formatted("Error: Invalid block size:%d (%d - %d)", block, 1, packet));
        state_.packetSize = packet;
        state_.blockSize = block;
        return true;
    }

    bool parseInterCharacterTimeout()
    {
        if (rest_.empty())
            return refuse("Error: Missing IC_TO");
        int& timeout = state_.interCharacterTimeout;
        if (J685_ParseStringOfNumbers(take(), &timeout, 1) != 0)
            return false;
        return (timeout >= 1 && timeout <= kLongestInterCharacterTimeout) ||
               refuse(formatted("Error: Invalid IC_TO:%d (%d - %d)", timeout, 1, kLongestInterCharacterTimeout));
    }

    /// Whether the baud rate, which the option depends on, came before it.
    [[nodiscard]] bool follows(const char* option) const
    {
        return baud || refuse(formatted("Error: Must set the baud rate before %s", option));
    }

    static bool refuse(const std::string& reason)
    {
        os::puts(reason.c_str());
        return false;
    }

    const char* take() { return std::exchange(rest_, rest_.subspan(1)).front(); }

    Arguments rest_;
    SerialTestState& state_;
};

bool reopenWithDcd(SerialTestState& state)
{
    sio_close(std::exchange(state.descriptor, -1));
    state.openMode |= kSioModem;
    state.descriptor = sio_open(state.portName, state.openMode);
    if (state.descriptor < 0)
        os::printf("ERROR: Error reopening port '%s' mode:$%04x Err:%s (%s)\n", state.portName, state.openMode,
                   sio_ioError(state.descriptor), os::strerror(os::errnoGet()));
    return state.descriptor >= 0;
}

void disableCts(const SerialTestState& state)
{
    const int flags = state.openMode & ~kSioKeyFirst;
    cntrl(state.descriptor, SIO_CN_FLAGS_SET, &flags);
    os::puts("CTS is Disabled");
}

void showParameters(const SerialTestState& state)
{
    if (state.interCharacterTimeout != kNotGiven)
        os::printf("Driver InterCharacter T/O: %d\n", state.interCharacterTimeout);
    if (state.packedInversion)
        os::puts("Rx Packed Inversion: Enabled");
    os::printf("Packet Size: %d\n", state.packetSize);
    if (state.blockSize != kNotGiven)
        os::printf("Block Size: %d\n", state.blockSize);
    os::puts("");
}

CommandStatus testLoopBack(Arguments arguments, SerialTestState& state)
{
    Options options(arguments, state);
    if (!options.parse())
        return kOptionError;
    if (options.withDcd && !reopenWithDcd(state))
        return kPortNotOpened;

    if (options.baud) {
        const int rate =
            J685_Baud_Select(toAddress(options.baud), state.sequences.data(), &state.timing, state.sequences.size());
        if (rate < 0)
            return kUnsupportedBaud;
        state.baudGiven = true;
        adjustTiming(state.timing, options.timing ? &*options.timing : nullptr, rate, state.packetSize);
    }
    if (options.withoutCts)
        disableCts(state);
    state.verbose = true;
    showParameters(state);
    return J685_LoopBackTest(&state);
}

CommandStatus runTest(Arguments arguments, SerialTestState& state)
{
    const CtrlCPolled polled;
    switch (switchLetter(arguments[1])) {
    case 'L':
        return testLoopBack(arguments, state);
    case 'R':
        if (!reopenWithDcd(state))
            return kPortNotOpened;
        rtsToggletest(state);
        return kSuccess;
    case 'F':
        forceLevelTest(state);
        return kSuccess;
    default:
        return kInvalidSwitch;
    }
}

} // namespace

CommandStatus J685_Serial(Arguments arguments)
{
    if (arguments.size() < kFirstOption)
        return kCommandError;
    const std::optional<NamedPort> port = translatePortName(arguments[2]);
    if (!port)
        return kUnknownPort;
    const char* name = port->name.c_str();
    const char* shown = port->displayName.c_str();
    if (equalsIgnoringCase(name, J685_Globals.consolePort))
        return fail(kInvalidId, "ERROR: Cannot use Global port '%s'.", name);
    if (sio_isOpen(name) >= 0)
        return fail(kPortInUse, "ERROR: Port '%s' (%s) is in use - cannot run test", shown, name);

    SerialTestState state;
    const Cleanup close([&] {
        if (state.descriptor >= 0)
            sio_close(state.descriptor);
    });
    setText(state.portName, name);
    state.descriptor = sio_open(name, state.openMode);
    if (state.descriptor < 0)
        return fail(kPortNotOpened, "ERROR: Error opening port '%s' (%s) mode:$%04x Err:%s (%s)", shown, name,
                    state.openMode, sio_ioError(state.descriptor), os::strerror(os::errnoGet()));
    return runTest(arguments, state);
}

} // namespace korva
