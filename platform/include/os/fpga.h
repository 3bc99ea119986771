/// The board's FPGA and its real-time clock. Calls return `kOk` or `kError`.
#pragma once

#include "os/kernel.h"

#include <cstdint>

namespace os {

/// The free-running system time, which starts together with the tick counter.
int qfxFpgaSysTimeGet(std::uint32_t* seconds);
int qfxFpgaSysTimeUsGet(std::uint32_t* microseconds);

/// A register is a big-endian word, named by its offset from here.
constexpr std::uint32_t kFpgaBase = 0xF8000000;
constexpr std::uint32_t kFpgaSize = 0x1000;

// The watchdog's registers. It counts while its mode is `kFpgaWatchdogOn`, and starts afresh when the mode or the
// time-out changes, or when `kFpgaWatchdogOn` is written to the kick register.
constexpr std::uint32_t kFpgaWatchdogKick = 0x302;
constexpr std::uint32_t kFpgaWatchdogTimeout = 0x304; ///< In steps of 5 ms.
constexpr std::uint32_t kFpgaWatchdogMode = 0x308;
constexpr std::uint16_t kFpgaWatchdogOn = 3;

int qfxFpgaBoardConfigGet(std::uint16_t* configuration);
int qfxFpgaBoardStatusGet(std::uint16_t* status);
int qfxFpgaVersionGet(std::uint16_t* version);
int qfxFpgaRead(std::uint32_t reg, std::uint16_t* value);
int qfxFpgaWrite(std::uint32_t reg, std::uint16_t value);
/// Gives the register's bits under the mask the values they have in `value`.
int qfxFpgaModify(std::uint32_t reg, std::uint16_t value, std::uint16_t mask);

/// The year has four digits; month and day count from 1.
int qfxRtcDateTimeSet(int year, int month, int day, int hour, int minute, int second);

} // namespace os
