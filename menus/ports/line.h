/// One direction of a port, through the serial driver or through that of the remote terminals.
#pragma once

#include "foundation/serial/io_codes.h"
#include "menus/ports/configuration.h"

#include <string>
#include <string_view>

namespace korva::menus {

/// "COM0" to "COMZ", or "TEL1" and up.
std::string deviceName(const vr_port_record& record);

/// Belongs to the process that opens it. Results are the driver's.
class Line {
public:
    explicit Line(const vr_port_record& record);

    /// A network port waits for a caller.
    bool open(int flags);
    void close();
    [[nodiscard]] bool isOpen() const { return descriptor_ >= 0; }
    [[nodiscard]] int descriptor() const { return descriptor_; }
    [[nodiscard]] const vr_port_record& record() const { return record_; }

    int read(void* buffer, int count) const;
    int write(std::string_view text) const;
    int control(int command, const void* argument = nullptr, void* result = nullptr) const;

    /// Both in the terms of `kRawNoFlowControl` and `kRawReadsWait`.
    int getLineState(int* state) const;
    int setLineState(int state) const;
    void setBaud(int bitsPerSecond) const;

    /// Reads the driver's port block, has it changed, and writes it back.
    template <typename Change>
    void changeTimers(Change change) const
    {
        sio_port_block timers{};
        control(SIO_CN_TIMERS_GET, nullptr, &timers);
        change(timers);
        control(SIO_CN_TIMERS_SET, &timers);
    }

private:
    struct Driver;

    const vr_port_record& record_;
    const Driver& driver_;
    int descriptor_ = IO_ERR_BADDEV;
};

/// How long the driver may take to send, to open and to close.
constexpr int kDriverTimeoutTicks = 10000;

/// The flag for a port's handshake: the carrier with a modem, otherwise XON and XOFF.
inline int handshakeOf(const vr_port_record& record)
{
    return record.hasModem() ? kSioModem : kSioXonXoff;
}

/// A rate that the menus do not offer counts as 9600.
std::uint8_t menuBaudCode(int bitsPerSecond);

} // namespace korva::menus
