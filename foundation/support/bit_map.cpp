#include "foundation/support/bit_map.h"

#include <algorithm>
#include <atomic>
#include <functional>

namespace korva {
namespace {

constexpr std::uint32_t kBitsPerByte = 8;
constexpr std::uint32_t kWidestField = 32;

std::uint32_t bytesThrough(std::uint32_t bit)
{
    return bit / kBitsPerByte + 1;
}

std::uint8_t maskOf(std::uint32_t bit)
{
    return 1U << bit % kBitsPerByte;
}

} // namespace

void LIB_CLEAR_MAP(std::uint8_t* map, std::uint32_t highestBit)
{
    std::fill_n(map, bytesThrough(highestBit), 0);
}

void LIB_AND_MAPS(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t highestBit)
{
    std::transform(source, source + bytesThrough(highestBit), destination, destination, std::bit_and<>());
}

void LIB_OR_MAPS(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t highestBit)
{
    std::transform(source, source + bytesThrough(highestBit), destination, destination, std::bit_or<>());
}

int bit_tst(const std::uint8_t* map, std::uint32_t bit)
{
    return (map[bit / kBitsPerByte] & maskOf(bit)) != 0;
}

int bit_tas(std::uint8_t* map, std::uint32_t bit)
{
    return (std::atomic_ref(map[bit / kBitsPerByte]).fetch_or(maskOf(bit)) & maskOf(bit)) != 0;
}

int bit_proc(std::uint8_t* map, std::uint32_t bit, bool set)
{
    return set ? bit_tas(map, bit) : bit_tst(map, bit);
}

std::uint32_t get_bit_field(const std::uint8_t* bytes, std::uint32_t position, std::uint32_t width)
{
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < std::min(width, kWidestField); ++i)
        value |= static_cast<std::uint32_t>(bit_tst(bytes, position + i)) << i;
    return value;
}

std::uint32_t set_bit_field(std::uint8_t* bytes, std::uint32_t position, std::uint32_t value, std::uint32_t width)
{
    const std::uint32_t previous = get_bit_field(bytes, position, width);
    for (std::uint32_t i = 0; i < std::min(width, kWidestField); ++i) {
        if ((previous ^ value) >> i & 1)
            bytes[(position + i) / kBitsPerByte] ^= maskOf(position + i);
    }
    return previous;
}

} // namespace korva
