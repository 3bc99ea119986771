#include "monitor/commands/hex_line.h"

#include "foundation/support/big_endian.h"
#include "foundation/support/text.h"

namespace korva {
namespace {

constexpr std::size_t kBytesPerGroup = 8;

template <typename T>
T itemAt(const std::uint8_t* bytes)
{
    return reinterpret_cast<const BigEndian<T>*>(bytes)->value();
}

constexpr DumpFormat kFormats[] = {
    {'B', 1, 3, [](const std::uint8_t* item) { return formatted("%02x ", *item); }},
    {'W', 2, 5, [](const std::uint8_t* item) { return formatted("%04X ", itemAt<std::uint16_t>(item)); }},
    {'L', 4, 9, [](const std::uint8_t* item) { return formatted("%08X ", itemAt<std::uint32_t>(item)); }},
    {'F', 4, 12, [](const std::uint8_t* item) { return formatted("%11.4e ", itemAt<float>(item)); }},
    {'D', 8, 16, [](const std::uint8_t* item) { return formatted("%14.6e  ", itemAt<double>(item)); }},
};

} // namespace

const DumpFormat* dumpFormat(int letter)
{
    for (const DumpFormat& format : kFormats)
        if (format.letter == letter)
            return &format;
    return nullptr;
}

std::string hexLine(const DumpFormat& format, std::span<const std::uint8_t> bytes)
{
    std::string line;
    for (std::size_t offset = 0; offset < kBytesPerLine; offset += format.itemSize) {
        if (offset % kBytesPerGroup == 0)
            line += ' ';
        line += offset < bytes.size() ? format.show(&bytes[offset]) : std::string(format.columns, ' ');
    }
    line += ' ';
    for (const std::uint8_t byte : bytes)
        line += byte >= ' ' && byte <= '~' ? static_cast<char>(byte) : '.';
    return line;
}

} // namespace korva
