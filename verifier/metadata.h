// A container's metadata: one block of a Windows string table.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace ResourceUtils {

using Metadata = std::array<std::wstring, 16>;

// The other entries belong to the container's template.
constexpr std::size_t kFileNameEntry = 8;
constexpr std::size_t kDigestEntry = 9;

/// Throws Error if the block ends before its last entry does.
[[nodiscard]] Metadata parseMetadata(std::span<const std::byte> block);

[[nodiscard]] std::vector<std::byte> serialiseMetadata(const Metadata& metadata);

/// The SHA-256 digest in lower-case hexadecimal, as kDigestEntry holds it. Throws Error on failure.
[[nodiscard]] std::wstring digestText(std::span<const std::byte> contents);

} // namespace ResourceUtils
