/// Memory segments and "smart" memory. All partitions share one heap, so there is nothing to hand over or take.
#pragma once

#include "foundation/executive/ids.h"

#include <cstdint>

namespace korva {

/// A zero-filled segment, or `unavailable` and null. The three words in the middle have no effect.
p2vStatus alloc_seg(std::uint32_t size, std::uint32_t, std::uint32_t, std::uint32_t, void** segment);
p2vStatus free_seg(void* segment);
p2vStatus assign_seg(void* segment, Pid newOwner);
p2vStatus grab_seg(void* segment, Pid owner);

/// A segment, or null.
[[nodiscard]] void* J674_Alloc_Mem(std::uint32_t size);
/// Memory shared across partitions, or else a segment, or else null.
[[nodiscard]] void* J674_Smart_Alloc_Mem(std::uint32_t size);
/// Takes what either of the two gave. Returns 0.
int J674_Smart_Free_Mem(void* memory);

} // namespace korva
