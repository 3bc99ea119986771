/// IPv4 addresses as numbers and in dotted form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korva {

std::string dottedAddress(std::uint32_t address);
/// Only four decimal parts without leading zeros make an address.
std::optional<std::uint32_t> parseDottedAddress(std::string_view text);

} // namespace korva
