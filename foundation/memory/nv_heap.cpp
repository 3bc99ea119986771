#include "foundation/memory/nv_heap.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/system_pointers.h"
#include "foundation/memory/allocators.h"
#include "foundation/support/guards.h"

namespace korva {

namespace {

constexpr int kNotInUse = -1;
constexpr int kNullBlock = -2;
constexpr std::uint32_t kAlignment = 4;

nvblock* soundBlock(std::uint32_t address)
{
    if (!isHeapStart(address))
        return nullptr;
    auto* block = fromAddress<nvblock>(address);
    const std::uint64_t end = std::uint64_t{address} + block->size;
    const bool linked = !block->next || block->next.address() == end;
    return block->size >= sizeof(nvblock) && end <= kNvHeapEnd && linked ? block : nullptr;
}

void link(nvblock& block, nvblock* following)
{
    block.next = following;
    if (following)
        following->prev = &block;
}

void split(nvblock& block, std::uint32_t kept)
{
    auto& rest = *fromAddress<nvblock>(toAddress(&block) + kept);
    rest.in_use = 0;
    rest.size = block.size - kept;
    link(rest, nextNvBlock(block));
    link(block, &rest);
    block.size = kept;
}

void absorbFollowing(nvblock& block)
{
    const nvblock* following = nextNvBlock(block);
    if (!following || following->in_use != 0)
        return;
    link(block, nextNvBlock(*following));
    block.size += following->size;
}

} // namespace

nvblock* firstNvBlock()
{
    return soundBlock(systemPointer(kSysNvramFree));
}

nvblock* nextNvBlock(const nvblock& block)
{
    return soundBlock(block.next.address());
}

bool formatNvHeap(std::uint32_t start)
{
    if (!isHeapStart(start))
        return false;
    *fromAddress<nvblock>(start) = {nullptr, nullptr, 0, kNvHeapEnd - start};
    return true;
}

void* nvalloc(std::uint32_t size)
{
    if (size == 0 || size > kNvHeapEnd - kConfigBase)
        return nullptr;
    const std::uint32_t needed = (size + sizeof(nvblock) + kAlignment - 1) / kAlignment * kAlignment;

    const PreemptionOff exclusive;
    for (nvblock* block = firstNvBlock(); block; block = nextNvBlock(*block)) {
        if (block->in_use != 0 || block->size < needed)
            continue;
        if (block->size - needed > sizeof(nvblock))
            split(*block, needed);
        block->in_use = 1;
        return block + 1;
    }
    return nullptr;
}

int nvfree(void* block)
{
    if (!block)
        return kNullBlock;

    // Only the walk can tell a block from other bytes that look like one.
    const PreemptionOff exclusive;
    nvblock* preceding = nullptr;
    nvblock* header = firstNvBlock();
    for (; header && header + 1 != block; header = nextNvBlock(*header))
        preceding = header;
    if (!header || header->in_use == 0)
        return kNotInUse;

    header->in_use = 0;
    absorbFollowing(*header);
    if (preceding && preceding->in_use == 0)
        absorbFollowing(*preceding);
    return 0;
}

int nvgrab(void* block)
{
    return block ? 0 : kNullBlock;
}

} // namespace korva
