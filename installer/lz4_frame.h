/// Expanding the LZ4 frames in which the module carries its images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace korva {

/// No image may be larger.
constexpr std::size_t kExpansionBufferSize = 16'000'000;

/// Expands one whole frame. Returns the number of bytes produced and stores it in `*capacity`: 0, after a message, for
/// a frame that is damaged, cut short or too large.
std::size_t LZ4_decompress_frame(const void* source, void* destination, std::size_t sourceSize, std::size_t* capacity);

/// The same without the message. Gives the filled part of `destination`.
[[nodiscard]] std::span<const std::uint8_t> expandQuietly(std::span<const std::uint8_t> frame,
                                                          std::span<std::uint8_t> destination);

} // namespace korva
