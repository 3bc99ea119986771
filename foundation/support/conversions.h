/// Small conversions that applications call by name.
#pragma once

#include <cstdint>

namespace korva {

/// Stores the last six decimal digits in three bytes of packed BCD, most significant first. Returns the value.
std::uint32_t itobcd(std::uint32_t value, std::uint8_t* digits);
/// 1 when the value is one of the `length` values from `start` on, else 0.
int IsInRange(std::uint32_t value, std::uint32_t start, std::uint32_t length);
/// Returns the address of the terminator.
char* strtoupper(char* text);

} // namespace korva
