/// The tables that configure the menus' ports.
#pragma once

#include "foundation/support/big_endian.h"
#include "menus/windows/window.h"

#include <cstdint>
#include <span>

namespace korva::menus {

constexpr int kLastSerialPort = 35;

/// A row of Q935_CFG.
struct vr_port_record {
    be16 port; ///< Above `kLastSerialPort`: a network port.
    be16 enabled;
    be16 baudRate;
    be16 modem;
    char dialPrefix[256];
    // For the driver's port block.
    sbe32 dcdOn;
    sbe32 rtsOn;
    sbe32 rtsOff;
    be16 loginSeconds; ///< Also the time to answer the dial-back prompt.
    be16 lockOutSeconds;
    be16 loginAttempts;
    be16 unused;
    // From before there was `BufferSizes`.
    sbe16 soeEntries;
    sbe16 cosEntries;
    BigEndian<DisplayMode> displayMode;
    char taskName[6];

    [[nodiscard]] bool isSerial() const { return port <= kLastSerialPort; }
    [[nodiscard]] bool hasModem() const { return modem == 1; }
};
static_assert(sizeof(vr_port_record) == 296);

/// The rows of Q935_CFG, or of a table with one of its older names.
std::span<vr_port_record> configuredPorts();

/// The record of Q935MCFG.
struct BufferSizes {
    // The bits of `options`.
    static constexpr std::uint16_t kSoeInNvram = 0x01;
    static constexpr std::uint16_t kCosInNvram = 0x02;
    static constexpr std::uint16_t kLoggerInNvram = 0x04;
    static constexpr std::uint16_t kSoeStops = 0x10;
    static constexpr std::uint16_t kCosStops = 0x20;
    static constexpr std::uint16_t kLoggerStops = 0x40;

    sbe16 soe;
    sbe16 cos;
    sbe16 logger;
    sbe16 logins; ///< Also of the user events.
    be16 options;

    [[nodiscard]] bool has(std::uint16_t option) const { return (options & option) != 0; }
};
static_assert(sizeof(BufferSizes) == 10);

/// The bits of a modem command's flags: when it is sent.
enum class ModemOccasion : std::uint8_t { initialisation = 0x01, sessionEnd = 0x02, dialBack = 0x04 };

/// A row of Q935DIAL.
struct ModemCommandRecord {
    std::uint8_t occasions;
    std::uint8_t reserved;
    sbe16 port; ///< Negative for every port.
    char command[254];
};
static_assert(sizeof(ModemCommandRecord) == 258);

/// Logs what is wrong with the RADIUS servers of the configuration.
void testRadiusHostNames();

} // namespace korva::menus
