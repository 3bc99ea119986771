#include "foundation/memory/heap.h"

#include "os/memory.h"

#include <limits>

namespace korva {

void* malloc(std::size_t size)
{
    return os::calloc(1, size);
}

void free(void* block)
{
    os::cfree(block);
}

Buffer::Buffer(std::size_t size) : size_(size)
{
    if (size < std::numeric_limits<std::size_t>::max())
        data_.reset(static_cast<std::uint8_t*>(korva::malloc(size + 1)));
}

} // namespace korva
