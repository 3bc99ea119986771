/// Pools of equal buffers, in memory that the caller provides. Any task may call.
#pragma once

#include "foundation/support/address.h"

#include <cstdint>

namespace korva {

/// The buffers follow, each with a link word behind it: the next free buffer, or the pool while it is handed out.
struct buffer_pool {
    std::uint8_t flags[2];
    be16 unused;
    be32 bufferSize;
    Ptr32<void> firstFree;
};
static_assert(sizeof(buffer_pool) == 12);

constexpr std::uint32_t bufferPoolSize(std::uint32_t size, std::uint32_t count)
{
    return sizeof(buffer_pool) + count * (size + sizeof(Ptr32<void>));
}

/// `memory` must have `bufferPoolSize` bytes.
buffer_pool* J674_Create_Buffers(void* memory, std::uint32_t size, std::uint32_t count);
/// Null when none is free.
[[nodiscard]] void* J674_Get_Buffer(buffer_pool* pool);
/// A buffer that this pool has not handed out is logged and left alone. Returns 0.
int J674_Free_Buffer(buffer_pool* pool, void* buffer);
int J674_Num_Free_Buffers(buffer_pool* pool);
/// Hands out this very buffer: 0, or 1 when it is not free.
int J674_Remove_From_Freelist(buffer_pool* pool, void* buffer);

} // namespace korva
