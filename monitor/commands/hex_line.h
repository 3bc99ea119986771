/// The line of a memory or file dump: up to 16 bytes as big-endian items, and as text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace korva {

constexpr std::size_t kBytesPerLine = 16;

struct DumpFormat {
    char letter;
    std::uint32_t itemSize;
    std::size_t columns;
    std::string (*show)(const std::uint8_t* item);
};

/// 'B' bytes, 'W' words, 'L' long words, 'F' floats, 'D' doubles; else null.
const DumpFormat* dumpFormat(int letter);
/// `bytes` holds whole items.
std::string hexLine(const DumpFormat& format, std::span<const std::uint8_t> bytes);

} // namespace korva
