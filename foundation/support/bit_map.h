/// Bit maps and bit fields in byte arrays. Bit n is bit n % 8 of byte n / 8, the least significant first.
#pragma once

#include <cstdint>

namespace korva {

/// These work on the whole bytes up to the one that holds `highestBit`.
void LIB_CLEAR_MAP(std::uint8_t* map, std::uint32_t highestBit);
void LIB_AND_MAPS(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t highestBit);
void LIB_OR_MAPS(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t highestBit);

/// These return the bit as it was, 0 or 1. Setting it is atomic.
int bit_tst(const std::uint8_t* map, std::uint32_t bit);
int bit_tas(std::uint8_t* map, std::uint32_t bit);
int bit_proc(std::uint8_t* map, std::uint32_t bit, bool set);

/// A field is 1 to 32 bits wide. Setting it returns what it held.
std::uint32_t get_bit_field(const std::uint8_t* bytes, std::uint32_t position, std::uint32_t width);
std::uint32_t set_bit_field(std::uint8_t* bytes, std::uint32_t position, std::uint32_t value, std::uint32_t width);

} // namespace korva
