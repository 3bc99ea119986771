/// Base64 with the standard alphabet and "=" padding.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

std::string base64_encode(std::span<const std::uint8_t> bytes);
/// Nothing for a text that `base64_encode` cannot have made.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

} // namespace korva
