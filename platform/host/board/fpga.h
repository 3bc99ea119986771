/// The FPGA's registers and the real-time clock.
#pragma once

#include <cstdint>

namespace host {

/// Puts the registers into the address space, with the values they have after a reset.
void powerOnFpga();

/// Without a scheduling point, and without anything happening in answer.
std::uint16_t fpgaRegister(std::uint32_t reg);
void setFpgaRegister(std::uint32_t reg, std::uint16_t value);

/// Sets the kernel's calendar clock from the real-time clock, which stands still while the board is off.
void powerOnRealTimeClock();
/// Call before the process ends.
void saveRealTimeClock();

} // namespace host
