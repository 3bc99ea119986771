#include "foundation/serial/port_table.h"
#include "foundation/serial/sio.h"
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "foundation/time/clock.h"
#include "shell/arguments.h"
#include "shell/commands/handlers.h"
#include "shell/session.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace korva {
namespace {

constexpr CommandStatus kNotATerminal = 513;
constexpr CommandStatus kPortWithoutFifo = 514;
constexpr CommandStatus kPortNotOpen = 515;
constexpr CommandStatus kInvalidPortName = 516;
constexpr CommandStatus kBadReceiveLevel = 516;
constexpr CommandStatus kBadTransmitLevel = 517;
constexpr CommandStatus kBadRate = 524;
constexpr CommandStatus kRateNotSet = 526;

constexpr std::array baudCommand_ValidBauds = {900,  1050, 1200,  1800,  2000,  2400,  3600,  4800,
                                               7200, 9600, 14400, 19200, 28800, 38400, 57600, 115200};
constexpr int kRatesPerLine = 8;

constexpr int kLastPortWithFifo = 15;
constexpr int kFifoEnabled = 0x01;
constexpr int kHighestTriggerLevel = 3;
constexpr int kUsualTriggerLevel = 1;

/// A trigger level's field in the FIFO control byte.
struct TriggerField {
    const char* name;
    int lowestBit;
    CommandStatus refusal;
};
constexpr TriggerField kReceiveTrigger = {"RX", 0x40, kBadReceiveLevel};
constexpr TriggerField kTransmitTrigger = {"TX", 0x10, kBadTransmitLevel};

/// Where a measurement of a port's interrupts began.
struct {
    int fd = -1;
    std::uint32_t milliseconds = 0;
    std::uint64_t count = 0;
} rxIntCounterStats;

CommandStatus showRates(int fd)
{
    int current = 0;
    os::ioctl(fd, os::kSioBaudGet, &current);
    os::printf("Current baud rate: %d\nValid baud rates are:\n", current);
    for (int shown = 0; const int rate : baudCommand_ValidBauds)
        os::printf("%6d %s", rate, ++shown % kRatesPerLine == 0 ? "\n" : "");
    return kShowUsage;
}

std::uint8_t fifoControl(int fd)
{
    std::uint8_t control = 0;
    os::ioctl(fd, os::kSioFifoControlGet, &control);
    return control;
}

CommandStatus showFifo(int fd)
{
    os::printf("FIFO Register:$%02x\n", fifoControl(fd));
    return kSuccess;
}

/// The level of a word that is a number and nothing more: read as C reads a number, "x" or "2x" would set a level
/// that nobody asked for.
std::optional<int> writtenLevel(std::string_view text)
{
    const bool isNumber = parseUnsigned(text.substr(text.starts_with('-') ? 1 : 0)).has_value();
    return isNumber ? leadingInteger(text) : std::nullopt;
}

CommandStatus enableFifo(int fd, const TriggerField& field, const char* levelText)
{
    const std::optional<int> written = levelText ? writtenLevel(levelText) : kUsualTriggerLevel;
    if (!written)
        return kCommandError;
    const int level = *written;
    if (level < 0 || level > kHighestTriggerLevel)
        return fail(field.refusal, "ERROR: %s trigger level (%d) must be 0, 1, 2, or 3", field.name, level);
    const int others = fifoControl(fd) & ~(kHighestTriggerLevel * field.lowestBit);
    os::ioctl(fd, os::kSioFifoControlSet, others | level * field.lowestBit | kFifoEnabled);
    return showFifo(fd);
}

CommandStatus showInterruptRate(int fd, const std::string& port)
{
    std::uint64_t count = 0;
    os::ioctl(fd, os::kSioRxInterruptsGet, &count);
    const std::uint32_t now = rtc_counter();
    if (rxIntCounterStats.fd != fd) {
        rxIntCounterStats = {fd, now, count};
        os::printf("Reset counters for '%s'. Repeat command to get data\n", port.c_str());
    } else {
        const auto interrupts = static_cast<long long>(count - rxIntCounterStats.count);
        const std::uint32_t time = now - rxIntCounterStats.milliseconds;
        os::printf("RX Interrupt counts per millisecond:%5.3f (deltaC:%lld deltaT:%u)\n",
                   static_cast<double>(interrupts) / std::max(time, 1U), interrupts, time);
    }
    os::ioctl(fd, os::kSioIrigInterruptsGet, &count);
    os::printf("IRIGB Interrupt count::%lld\n", static_cast<long long>(count));
    return kSuccess;
}

CommandStatus resetInterruptCounts(int fd)
{
    os::ioctl(fd, os::kSioRxInterruptsReset);
    os::ioctl(fd, os::kSioIrigInterruptsReset);
    rxIntCounterStats = {};
    os::puts("RX Interrupt Counter: reset");
    return kSuccess;
}

CommandStatus controlFifo(int fd, const std::string& port, int action, const char* level)
{
    if (action == 'E' || action == 'T')
        return enableFifo(fd, action == 'E' ? kReceiveTrigger : kTransmitTrigger, level);
    if (level)
        return kCommandError;
    switch (action) {
    case 'D':
        os::ioctl(fd, os::kSioFifoControlSet, fifoControl(fd) & ~kFifoEnabled);
        return showFifo(fd);
    case 'F':
        return showFifo(fd);
    case 'C':
        return showInterruptRate(fd, port);
    case 'R':
        return resetInterruptCounts(fd);
    default:
        return kCommandError;
    }
}

void showCard(int card)
{
    for (int socket = 1; socket <= kPortsPerCard; ++socket) {
        const std::string margin = socket == 1 ? " Card" : socket == 2 ? formatted("  #%d", card) : "";
        const int tty = portOfSocket(card, socket);
        os::printf("%-5s COM%c/C%c-%d   COM%d%9d%7d/%-2d%8d\n", margin.c_str(),
                   kPortCharacters[card * kPortsPerCard + socket], 'A' + card, socket, socket, tty, 2 * tty,
                   2 * tty + 1, tty);
    }
}

} // namespace

CommandStatus baudCommandFunc(Arguments arguments)
{
    if (testForTTY() != 0)
        return fail(kNotATerminal, "ERROR: Not a serial port (TTY).");
    const int fd = korvaGetFdFromShellData();
    if (arguments.size() != 2)
        return showRates(fd);

    std::int32_t rate = 0;
    if (strToInt32(arguments[1], &rate, "baud") != kSuccess)
        return kBadRate;
    if (std::ranges::count(baudCommand_ValidBauds, rate) == 0)
        return fail(kBadRate, "ERROR: Baud rate %d is not supported.", rate);
    if (os::ioctl(fd, os::kFioBaudRate, rate) == os::kError)
        return fail(kRateNotSet, "ERROR: Error setting the baud rate.");
    return kSuccess;
}

CommandStatus fifoCommandFunc(Arguments arguments)
{
    if (arguments.size() < 3 || arguments.size() > 4 || arguments[2][0] != '/')
        return kCommandError;
    const std::string port = upperCase(std::string_view(arguments[1]).substr(0, kPortNameLength));
    const int number = sio_getChId(port.c_str());
    os::printf("fifoCommandFunc(30): ch_id:%d\n", number);
    if (number > kLastPortWithFifo)
        return fail(kPortWithoutFifo, "ERROR: 'fifo' only works on COM0 - COM7");

    const int fd = sio_isOpen(port.c_str());
    if (fd == -1)
        return fail(kPortNotOpen, "ERROR: Port '%s' is not open, cannot adjust", port.c_str());
    if (fd < 0)
        return fail(kInvalidPortName, "ERROR: Invalid Port name:'%s'", port.c_str());
    return controlFifo(fd, port, switchLetter(arguments[2]), optionalArgument(arguments, 3));
}

CommandStatus smapCommandFunc(Arguments /*arguments*/)
{
    os::puts("Native Ports\n"
             "               /tyCo       ch_id     vxBus\n"
             "      Port   (channelNo)  RdWr/Wr    port\n"
             "      ----   -----------  -------    -----");
    for (int tty = 0; tty < os::kFirstExpansionPort; ++tty)
        os::printf("      COM%d%9d%10d/%-2d%8d\n", tty, tty, 2 * tty, 2 * tty + 1, tty);

    os::printf("\nExpansion Ports\n"
               "                M-Node   /tyCo      ch_id     vxBus\n"
               "      Port       Port   (vx_chan)  RdWr/Wr    port\n"
               "      --------- ------- ---------  -------    -----");
    for (int card = 1; card * kPortsPerCard + 1 < os::kSerialPorts; ++card) {
        os::puts("");
        showCard(card);
    }
    return kSuccess;
}

} // namespace korva
