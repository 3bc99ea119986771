/// Reading the tables of an ELF file for this host, which may be damaged.
#pragma once

#include <cstdint>
#include <link.h>
#include <span>

namespace host {

using ElfFile = std::span<const std::uint8_t>;

/// Empty unless the array lies within the file.
template <typename T>
std::span<const T> arrayAt(ElfFile file, std::size_t offset, std::size_t count)
{
    if (offset > file.size() || offset % alignof(T) != 0 || count > (file.size() - offset) / sizeof(T))
        return {};
    return {reinterpret_cast<const T*>(file.data() + offset), count};
}

} // namespace host
