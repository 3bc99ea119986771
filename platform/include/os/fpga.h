/// The board's FPGA and its real-time clock. Calls return `kOk` or `kError`.
#pragma once

#include <cstdint>

namespace os {

/// The free-running system time, which starts together with the tick counter.
int qfxFpgaSysTimeGet(std::uint32_t* seconds);
int qfxFpgaSysTimeUsGet(std::uint32_t* microseconds);

int qfxFpgaBoardConfigGet(std::uint16_t* configuration);
int qfxFpgaBoardStatusGet(std::uint16_t* status);
int qfxFpgaVersionGet(std::uint16_t* version);
int qfxFpgaRead(std::uint32_t reg, std::uint16_t* value);
/// Gives the register's bits under the mask the values they have in `value`.
int qfxFpgaModify(std::uint32_t reg, std::uint16_t value, std::uint16_t mask);

/// The year has four digits; month and day count from 1.
int qfxRtcDateTimeSet(int year, int month, int day, int hour, int minute, int second);

} // namespace os
