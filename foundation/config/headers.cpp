#include "foundation/config/headers.h"

#include "foundation/config/config_memory.h"
#include "foundation/support/guards.h"

#include <span>

namespace korva {

namespace {

constexpr std::uint32_t kCrcPolynomial = 0xEDD88320;

constexpr auto kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < table.size(); ++byte) {
        std::uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? crc >> 1 ^ kCrcPolynomial : crc >> 1;
        table[byte] = crc;
    }
    return table;
}();

} // namespace

std::uint32_t crc32(const void* data, std::uint32_t length)
{
    std::uint32_t crc = 0;
    for (const std::uint8_t byte : std::span(static_cast<const std::uint8_t*>(data), length))
        crc = crc >> 8 ^ kCrcTable[(crc ^ byte) & 0xFF];
    return crc;
}

void nvhead_crc()
{
    const PreemptionOff consistent;
    if (nvhead* header = ownHeader())
        renewHeaderCrc(*header);
}

void multinode_nvhead_crc()
{
    const PreemptionOff consistent;
    // With a single partition, the CRC's place lies among the tables.
    if (baseHeader().cfg_type == ConfigType::multiPartition)
        renewHeaderCrc(*fromAddress<multinode_nvhead>(kConfigBase));
}

} // namespace korva
