/// The bits of a table's data, where `db_data` finds it, counted from the least significant bit of its first byte. In
/// `words`, bit i of a transfer is bit i % 32 of word i / 32.
#pragma once

#include "foundation/database/tid.h"

#include <cstdint>

namespace korva {

extern const std::uint8_t bit_mask[8];

/// `first + count` must be below the table's number of bits, so these two never reach the very last bit.
db_status get_bits(TID* tid, std::uint32_t first, std::uint32_t count, std::uint32_t* words);
db_status put_bits(TID* tid, std::uint32_t first, std::uint32_t count, const std::uint32_t* words);

/// The bits whose numbers are the 32-bit entries of `index`, from entry `first` on. A number out of range ends the
/// transfer, and the bits before it stay moved.
db_status mget_bits(TID* index, TID* tid, std::uint32_t first, std::uint32_t count, std::uint32_t* words);
db_status mput_bits(TID* index, TID* tid, std::uint32_t first, std::uint32_t count, const std::uint32_t* words);

// What to do with one bit; every other value tests it.
constexpr int kClearBit = 0;
constexpr int kSetBit = 1;
constexpr int kToggleBit = 2;
constexpr int kTestBit = 3;

/// Acts on bit `n`, or with an index on the bit that its entry `n` names. Returns the bit's earlier state, 0 or 1, or
/// a `db_status` above that.
int bit_access(int type, TID* index, TID* tid, std::uint32_t n);
int bit_control(int type, void* data, std::uint32_t n);

} // namespace korva
