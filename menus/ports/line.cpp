#include "menus/ports/line.h"

#include "foundation/serial/sio.h"
#include "foundation/serial/tio.h"
#include "menus/windows/raw_port.h"

#include <algorithm>
#include <utility>

namespace korva::menus {

struct Line::Driver {
    decltype(&sio_open) open;
    decltype(&sio_close) close;
    decltype(&sio_read) read;
    decltype(&sio_write) write;
    decltype(&cntrl) control;

    static const Driver serial;
    static const Driver network;
};
const Line::Driver Line::Driver::serial = {sio_open, sio_close, sio_read, sio_write, cntrl};
const Line::Driver Line::Driver::network = {tio_open, tio_close, tio_read, tio_write, tio_cntrl};

std::string deviceName(const vr_port_record& record)
{
    constexpr std::string_view kSerialCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (record.isSerial())
        return std::string("COM") + kSerialCharacters[record.port];
    return std::string("TEL") + static_cast<char>('0' + record.port - kLastSerialPort);
}

std::uint8_t menuBaudCode(int bitsPerSecond)
{
    constexpr int kOffered[] = {110, 300, 600, 1200, 2400, 4800, 7200, 19200, 38400};
    const bool offered = std::ranges::count(kOffered, bitsPerSecond) > 0;
    return baudCodeOf(offered ? bitsPerSecond : 0).value_or(k9600Baud8N1.baudCode);
}

Line::Line(const vr_port_record& record)
    : record_(record), driver_(record.isSerial() ? Driver::serial : Driver::network)
{
}

bool Line::open(int flags)
{
    const int result = driver_.open(deviceName(record_).c_str(), flags);
    descriptor_ = result >= 0 ? result : IO_ERR_BADDEV;
    return isOpen();
}

void Line::close()
{
    if (isOpen())
        driver_.close(std::exchange(descriptor_, IO_ERR_BADDEV));
}

int Line::read(void* buffer, int count) const
{
    return isOpen() ? driver_.read(descriptor_, buffer, count) : IO_ERR_BADDEV;
}

int Line::write(std::string_view text) const
{
    return isOpen() ? driver_.write(descriptor_, text.data(), static_cast<int>(text.size())) : IO_ERR_BADDEV;
}

int Line::control(int command, const void* argument, void* result) const
{
    return isOpen() ? driver_.control(descriptor_, command, argument, result) : IO_ERR_BADDEV;
}

int Line::getLineState(int* state) const
{
    int flags = 0;
    const int result = control(SIO_CN_FLAGS_GET, nullptr, &flags);
    *state = (flags & kSioXonXoff ? 0 : kRawNoFlowControl) | (flags & kSioReadNoWait ? 0 : kRawReadsWait);
    return result;
}

int Line::setLineState(int state) const
{
    int flags = 0;
    control(SIO_CN_FLAGS_GET, nullptr, &flags);
    flags &= ~(kSioXonXoff | kSioReadNoWait);
    flags |= (state & kRawNoFlowControl ? 0 : kSioXonXoff) | (state & kRawReadsWait ? 0 : kSioReadNoWait);
    return control(SIO_CN_FLAGS_SET, &flags);
}

void Line::setBaud(int bitsPerSecond) const
{
    sio_line_settings settings = k9600Baud8N1;
    control(SIO_CN_COMM_GET, nullptr, &settings);
    // The boot monitor also runs at rates that the menus do not offer.
    settings.baudCode = baudCodeOf(bitsPerSecond).value_or(k9600Baud8N1.baudCode);
    control(SIO_CN_COMM_SET, &settings);
}

} // namespace korva::menus
