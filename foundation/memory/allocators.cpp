#include "foundation/memory/allocators.h"

#include "foundation/config/headers.h"
#include "foundation/memory/heap.h"

namespace korva {

void* alloc(std::uint32_t size)
{
    return korva::malloc(size);
}

void* galloc(std::uint32_t size)
{
    return korva::malloc(size);
}

void* gfree(void* block)
{
    korva::free(block);
    return nullptr;
}

void* gnvalloc(std::uint32_t size)
{
    return nvalloc(size);
}

int gnvfree(void* block)
{
    return nvfree(block);
}

std::uint32_t gnvhead_size()
{
    return sizeof(multinode_nvhead);
}

int ggrab(void*)
{
    return -1;
}

int gnvgrab(void*)
{
    return -1;
}

int global_resume()
{
    return -1;
}

int global_suspend()
{
    return -1;
}

int find_image_info()
{
    return 0;
}

} // namespace korva
