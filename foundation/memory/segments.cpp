#include "foundation/memory/segments.h"

#include "foundation/memory/allocators.h"
#include "foundation/memory/heap.h"

namespace korva {

p2vStatus alloc_seg(std::uint32_t size, std::uint32_t, std::uint32_t, std::uint32_t, void** segment)
{
    *segment = korva::malloc(size);
    return *segment ? p2vStatus::ok : p2vStatus::unavailable;
}

p2vStatus free_seg(void* segment)
{
    korva::free(segment);
    return p2vStatus::ok;
}

p2vStatus assign_seg(void*, Pid)
{
    return p2vStatus::ok;
}

p2vStatus grab_seg(void*, Pid)
{
    return p2vStatus::ok;
}

void* J674_Alloc_Mem(std::uint32_t size)
{
    return alloc(size);
}

void* J674_Smart_Alloc_Mem(std::uint32_t size)
{
    void* shared = galloc(size);
    return shared ? shared : J674_Alloc_Mem(size);
}

int J674_Smart_Free_Mem(void* memory)
{
    gfree(memory);
    return 0;
}

} // namespace korva
