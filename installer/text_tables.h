/// The payload: the manifest and the compressed images that the module carries in its own data.
#pragma once

#include "foundation/upcalls.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace korva {

struct TextTableEntry {
    char name[40];
    const std::uint8_t* start;
    const std::uint8_t* end;
    std::uint32_t size; ///< Until `korvaTextTableInit`, 0 stands for all that lies between `start` and `end`.
};

/// "Manifest", "VxWorks", "ApplOut" and "Hsp".
extern std::array<TextTableEntry, 4> textTable;

/// Completes the sizes, and returns 0.
int korvaTextTableInit();
/// The blob of exactly that name: what `korvaTextTableInfoGet` gives, as a span.
std::optional<std::span<const std::uint8_t>> textTableBytes(const char* name);

} // namespace korva
