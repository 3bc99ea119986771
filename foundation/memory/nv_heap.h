/// The layout of the non-volatile heap. Its allocators are in "allocators.h".
#pragma once

#include "foundation/support/address.h"

#include <cstdint>

namespace korva {

/// Precedes every block. The blocks follow one another without gaps, up to `kNvHeapEnd`.
struct nvblock {
    Ptr32<nvblock> next;
    Ptr32<nvblock> prev;
    be32 in_use;
    be32 size; ///< With this header.
};
static_assert(sizeof(nvblock) == 16);

/// For walking the heap: null at its end, where there is no heap, and in place of a damaged block.
nvblock* firstNvBlock();
nvblock* nextNvBlock(const nvblock& block);

/// Makes all from `start` on one free block. False, with nothing written, when no heap can begin there.
bool formatNvHeap(std::uint32_t start);

} // namespace korva
