/// Writing an image over a file that the controller may need in order to boot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

/// Writes under a temporary name, reads back and renames, so that a failure or a power cut leaves the old file. Where
/// there is no room for both, the file is overwritten, unless it belongs to the only bank that boots. Shows its
/// progress, and returns 0 or -1.
int writeTableToFile(const std::uint8_t* data, std::size_t length, const char* path);

/// Whether the room on its volume calls for overwriting the file with that many bytes, and that is safe.
[[nodiscard]] bool mustOverwrite(const char* path, std::size_t length);

/// Copies with the care of `writeTableToFile`, but neither reads back nor prints.
[[nodiscard]] bool copyOver(const char* source, const char* target);

struct FileCopy {
    std::string source;
    std::string target;
};

/// Replaces the two files of a bank through `copy`, which returns 0 or -1, and stops at a failure. The bank never
/// holds a new file beside an old one: it does not boot meanwhile, so the other bank should.
[[nodiscard]] bool replacePair(const FileCopy& first, const FileCopy& second,
                               int (*copy)(const char* source, const char* target));

} // namespace korva
