#pragma once

#include <cstdint>

namespace korva {

constexpr std::uint8_t kEndOfKeys = 0xFF;

/// Shows the prompt and counts the seconds down. Returns the key of the list that was typed last in its second, or 0
/// when there was none.
int promptForKeys(const char* prompt, int seconds, const std::uint8_t* keys);

} // namespace korva
