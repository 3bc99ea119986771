#pragma once

#include "foundation/support/big_endian.h"

namespace korva {

/// What the data of a ring table begins with. Entry i, counted from the oldest, is in slot (oldest + i) % capacity.
struct vr_ring_header {
    sbe16 capacity;
    sbe16 inUse;
    sbe16 oldest;
    sbe16 stopWhenFull; ///< 1: a full ring drops new entries. 0: it overwrites the oldest.
};
static_assert(sizeof(vr_ring_header) == 8);

} // namespace korva
