/// The fields of stored and shared records: big-endian, and without alignment.
#pragma once

#include <boost/endian/arithmetic.hpp>

#include <cstdint>
#include <type_traits>

namespace korva {

/// Reads and assigns like the integer, enumeration or floating-point type `T`. `value()` gives a plain `T`.
template <typename T>
using BigEndian = boost::endian::endian_arithmetic<boost::endian::order::big, T, sizeof(T) * 8>;

using be16 = BigEndian<std::uint16_t>;
using be32 = BigEndian<std::uint32_t>;
using be64 = BigEndian<std::uint64_t>;
using sbe16 = BigEndian<std::int16_t>;
using sbe32 = BigEndian<std::int32_t>;
using sbe64 = BigEndian<std::int64_t>;

/// The number behind an enumerator or an id, for printing and for codes that are built from it.
template <typename Enum>
constexpr std::underlying_type_t<Enum> number(Enum value)
{
    return static_cast<std::underlying_type_t<Enum>>(value);
}

} // namespace korva
