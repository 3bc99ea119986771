#include "foundation/memory/buffer_pool.h"

#include "foundation/support/guards.h"
#include "foundation/upcalls.h"

namespace korva {
namespace {

Ptr32<void>& linkOf(const buffer_pool& pool, void* buffer)
{
    return *reinterpret_cast<Ptr32<void>*>(static_cast<std::uint8_t*>(buffer) + pool.bufferSize.value());
}

void push(buffer_pool& pool, void* buffer)
{
    linkOf(pool, buffer) = std::exchange(pool.firstFree, buffer);
}

/// Takes the buffer that a link of the free list leads to.
void* handOut(buffer_pool& pool, Ptr32<void>& link)
{
    void* buffer = link;
    link = std::exchange(linkOf(pool, buffer), &pool);
    return buffer;
}

} // namespace

buffer_pool* J674_Create_Buffers(void* memory, std::uint32_t size, std::uint32_t count)
{
    auto* pool = static_cast<buffer_pool*>(memory);
    *pool = {.bufferSize = size};
    while (count > 0)
        push(*pool, static_cast<std::uint8_t*>(memory) + bufferPoolSize(size, --count));
    return pool;
}

void* J674_Get_Buffer(buffer_pool* pool)
{
    const PreemptionOff exclusive;
    return pool->firstFree ? handOut(*pool, pool->firstFree) : nullptr;
}

int J674_Free_Buffer(buffer_pool* pool, void* buffer)
{
    const PreemptionOff exclusive;
    if (linkOf(*pool, buffer).get() == pool)
        push(*pool, buffer);
    else
        velmoris_logger("E100: Attempt to return buffer to wrong buffer pool " KORVA_POINTER, toAddress(pool));
    return 0;
}

int J674_Num_Free_Buffers(buffer_pool* pool)
{
    const PreemptionOff exclusive;
    int count = 0;
    for (void* buffer = pool->firstFree; buffer; buffer = linkOf(*pool, buffer))
        ++count;
    return count;
}

int J674_Remove_From_Freelist(buffer_pool* pool, void* buffer)
{
    const PreemptionOff exclusive;
    for (Ptr32<void>* link = &pool->firstFree; *link; link = &linkOf(*pool, *link)) {
        if (link->get() == buffer) {
            handOut(*pool, *link);
            return 0;
        }
    }
    return 1;
}

} // namespace korva
