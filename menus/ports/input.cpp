#include "menus/ports/input.h"

#include "foundation/executive/process.h"
#include "foundation/serial/tio.h"
#include "foundation/support/guards.h"
#include "foundation/system/debug.h"
#include "korva8360/baud_table.h"
#include "menus/ports/modem.h"
#include "menus/windows/terminal.h"
#include "os/tty.h"

#include <algorithm>

namespace korva::menus {
namespace {

constexpr std::size_t kMostTypedAhead = 39;
constexpr int kKeyTimeoutTicks = 100;
constexpr int kSequenceTimeoutTicks = 25;
constexpr std::uint32_t kSpeedChangeTicks = 50;
constexpr std::uint32_t kSendNoticeTicks = 250;

/// What a carriage return looks like from a terminal at another speed.
constexpr int kGarbledReturns[] = {IO_ERR_IOERROR, 0xE6, 0xF2};

/// The controls that give a block, where the others take one.
constexpr int kReadingControls[] = {SIO_CN_STATS_GET, SIO_CN_INPUT_COUNT, SIO_CN_TIMERS_GET, SIO_CN_STATUS_GET,
                                    SIO_CN_COMM_GET};

} // namespace

bool vr_port_block::open()
{
    const vr_port_record& record = line_.record();
    const int flags = kSioRead | kSioWaitIfBusy | (record.port == 0 ? kSioCheckErrors : 0) | handshakeOf(record);
    if (korvaDbg & kDebugRemoteTerminals)
        os::printf("q935_serial_input: open(%s, 0x%x)\n", deviceName(record).c_str(), flags);
    if (!line_.open(flags))
        return false;
    // The console comes set up for a shell, with echo and whole lines.
    if (record.port == 0)
        os::ioctl(os::consoleFd(), os::kFioSetOptions, record.hasModem() ? os::kOptRaw : os::kOptTandem);
    configure();
    return true;
}

void vr_port_block::configure()
{
    clear();
    const vr_port_record& record = line_.record();
    if (!record.isSerial())
        return;

    const PreemptionOff sharedWithTheFilter;
    line_.changeTimers([&record](sio_port_block& timers) {
        timers.dcdOn = record.dcdOn;
        timers.rxChar = 0;
        timers.rxMsg = kKeyTimeoutTicks;
        timers.openWait = timers.closeWait = kDriverTimeoutTicks;
    });
    line_.control(SIO_CN_STATS_CLEAR);
    line_.control(SIO_CN_FLUSH_INPUT);
    watchCarrier(line_);
}

void vr_port_block::discardTypedAhead()
{
    clear();
    if (line_.record().isSerial())
        line_.control(SIO_CN_FLUSH_INPUT);
    else if (line_.isOpen())
        os::ioctl(tioPtyFdGet(line_.descriptor()), os::kFioRflush);
}

int vr_port_block::readByte()
{
    std::uint8_t byte = 0;
    const int result = line_.read(&byte, 1);
    return result > 0 ? byte : result == 0 ? IO_ERR_TIMEOUT : result;
}

int vr_port_block::keyFor(int byte)
{
    if (byte >= 0)
        return serial_character_check(byte);
    if (byte == IO_ERR_TIMEOUT)
        return kNoKey;
    return byte == IO_ERR_NOHARDWARE || byte == IO_ERR_INUSE || byte == IO_ERR_BADDEV ? kLineGone : kReadError;
}

int vr_port_block::readKey()
{
    return keyFor(readByte());
}

int vr_port_block::readFirstKey()
{
    const int byte = readByte();
    if (line_.record().port != 0 || std::ranges::count(kGarbledReturns, byte) == 0)
        return keyFor(byte);
    askForConfiguredSpeed();
    return kLineGone;
}

void vr_port_block::askForConfiguredSpeed()
{
    const int configured = line_.record().baudRate;
    int console = configured;
    korvaGetBraxBaudRate(&console);

    pause_p(kSpeedChangeTicks);
    line_.control(SIO_CN_FLUSH_INPUT);
    line_.setBaud(console);
    os::printf("%s", vt100::kReset);
    pause_p(kSpeedChangeTicks);
    os::printf("The configured VELMORIS baud rate for this port is %d\r\n", configured);
    os::printf("Please adjust your terminal to %d baud\r\n", configured);
    pause_p(kSendNoticeTicks);
    line_.setBaud(kBaudRates[menuBaudCode(configured)]);
    line_.control(SIO_CN_FLUSH_INPUT);
}

void vr_port_block::setReadTimeout(int ticks)
{
    const PreemptionOff sharedWithTheFilter;
    if (line_.record().isSerial())
        line_.changeTimers([ticks](sio_port_block& timers) { timers.rxMsg = ticks; });
}

int vr_port_block::serial_character_check(int character)
{
    if (character != key::escape)
        return character;

    setReadTimeout(kSequenceTimeoutTicks);
    const int second = readByte();
    const int third = second == '[' || second == 'O' ? readByte() : IO_ERR_TIMEOUT;
    setReadTimeout(kKeyTimeoutTicks);

    const int last = third >= 0 ? third : second >= 0 ? second : character;
    return last >= 'A' && last <= 'D' ? key::up + (last - 'A') : last;
}

void vr_port_block::keep(int key)
{
    if (typedAhead_.size() == kMostTypedAhead)
        typedAhead_.pop_front();
    typedAhead_.push_back(static_cast<std::uint8_t>(key));
}

std::optional<int> vr_port_block::takeKept()
{
    if (typedAhead_.empty())
        return std::nullopt;
    const int key = typedAhead_.front();
    typedAhead_.pop_front();
    return key;
}

int vr_port_block::rawRead(std::uint8_t* buffer, int count)
{
    int copied = 0;
    for (std::optional<int> kept; copied < count && (kept = takeKept());)
        buffer[copied++] = static_cast<std::uint8_t>(*kept);
    if (copied >= count)
        return copied;

    const int result = line_.read(buffer + copied, count - copied);
    if (result == IO_ERR_BADDEV)
        return IO_ERR_NOHARDWARE;
    return result >= 0 ? copied + result : copied > 0 ? copied : result;
}

int vr_port_block::control(int command, void* data)
{
    if (command == SIO_CN_FLAGS_GET)
        return line_.getLineState(static_cast<int*>(data));
    if (command == SIO_CN_FLAGS_SET)
        return line_.setLineState(*static_cast<int*>(data));

    sio_port_block scratch{};
    return std::ranges::count(kReadingControls, command) > 0 ? line_.control(command, &scratch, data)
                                                             : line_.control(command, data, &scratch);
}

} // namespace korva::menus
