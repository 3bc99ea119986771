/// Writing big-endian numbers and texts into bytes that are already there.
#pragma once

#include "tools/config/configuration.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace make_config {

inline void putNumber(Bytes& bytes, std::size_t offset, std::size_t width, std::uint64_t value)
{
    for (; width > 0; value >>= 8)
        bytes.at(offset + --width) = static_cast<std::uint8_t>(value);
}

template <typename Range>
void putBytes(Bytes& bytes, std::size_t offset, const Range& source)
{
    std::ranges::copy(source, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

} // namespace make_config
