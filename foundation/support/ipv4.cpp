#include "foundation/support/ipv4.h"

#include "foundation/support/big_endian.h"
#include "foundation/support/text.h"

#include <array>
#include <bit>

namespace korva {

using Octets = std::array<std::uint8_t, 4>;

std::string dottedAddress(std::uint32_t address)
{
    const auto octets = std::bit_cast<Octets>(be32(address));
    return formatted("%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
}

std::optional<std::uint32_t> parseDottedAddress(std::string_view text)
{
    Octets octets{};
    std::string_view rest = text;
    for (std::uint8_t& octet : octets)
        octet = static_cast<std::uint8_t>(parseUnsigned(takeUntil(rest, '.')).value_or(0));
    // Whatever is missing, too large or left over keeps the address from reading back as it was typed.
    const std::uint32_t address = std::bit_cast<be32>(octets);
    return dottedAddress(address) == text ? std::optional(address) : std::nullopt;
}

} // namespace korva
