/// Handling passwords, hashes and keys so that they do not show where they should not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korva {

/// Overwrites a secret with zeros, even where the memory is never read again.
void wipe(void* secret, std::size_t length);

/// As `readFile`, but leaves no copy behind in the heap.
std::optional<std::string> readSecretFile(const char* path, std::uint32_t limit);

/// Takes the same time wherever two texts of one length differ.
bool sameSecret(std::string_view a, std::string_view b);

} // namespace korva
