/// Writing an image over a file that the controller may need in order to boot.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korva {

/// Writes under a temporary name, reads back and renames, so that a failure or a power cut leaves the old file. Where
/// there is no room for both, the file is overwritten, unless it belongs to the only bank that boots. Shows its
/// progress, and returns 0 or -1.
int writeTableToFile(const std::uint8_t* data, std::size_t length, const char* path);

/// Whether the room on its volume calls for overwriting the file with that many bytes, and that is safe.
[[nodiscard]] bool mustOverwrite(const char* path, std::size_t length);

} // namespace korva
