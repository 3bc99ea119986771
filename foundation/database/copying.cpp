#include "foundation/database/copying.h"

#include "foundation/config/system_pointers.h"
#include "foundation/executive/process.h"

#include <algorithm>
#include <bit>

namespace korva {

namespace {

void* callersSideAfter(int reading, void* destination, const void* source, std::uint32_t length)
{
    return static_cast<std::uint8_t*>(reading ? destination : const_cast<void*>(source)) + length;
}

} // namespace

void* cpymem(int reading, void* destination, const void* source, std::uint32_t length)
{
    memcpy_chk(destination, source, length);
    return callersSideAfter(reading, destination, source, length);
}

void* cpylmem(int reading, void* destination, const void* source, std::uint32_t length)
{
    return cpymem(reading, destination, source, length);
}

void* cpybit_field(int reading, void* destination, const void* source, std::uint32_t mask)
{
    be32& to = *static_cast<be32*>(destination);
    const std::uint32_t from = *static_cast<const be32*>(source);
    const int shift = mask != 0 ? std::countr_zero(mask) : 0;
    to = reading ? (from & mask) >> shift : (to & ~mask) | (from << shift & mask);
    return callersSideAfter(reading, destination, source, sizeof(be32));
}

void clr_mem(void* address, std::uint32_t length)
{
    constexpr std::uint32_t kBytesPerTurn = 0x10000;
    auto* next = static_cast<std::uint8_t*>(address);
    for (; length >= kBytesPerTurn; length -= kBytesPerTurn) {
        next = std::fill_n(next, kBytesPerTurn, 0);
        pause_p(1);
    }
    std::fill_n(next, length, 0);
}

int cmpmem(const void* a, const void* b, std::uint32_t length)
{
    const auto* first = static_cast<const std::uint8_t*>(a);
    const auto [left, right] = std::mismatch(first, first + length, static_cast<const std::uint8_t*>(b));
    return left == first + length ? 0 : *left - *right;
}

} // namespace korva
