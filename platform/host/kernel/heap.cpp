// The arena's book-keeping lies outside it, so that nothing the module writes can damage it. Free memory is zero.
#include "os/memory.h"
#include "platform/host/kernel/address_space.h"
#include "platform/host/kernel/sanitizer.h"
#include "platform/host/kernel/scheduler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <set>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace host {
namespace {

constexpr std::uint32_t kAlignment = 16;
/// Unused bytes behind each block, in which the sanitizer sees an overrun.
constexpr std::uint32_t kRedZone = 16;
/// Freed blocks rest a while, so that a stale address, such as a dead process's id, does not soon name a new block.
constexpr std::uint32_t kRestingBytes = 4 * 1024 * 1024;
/// From this size on it is cheaper to take fresh pages than to clear the old ones.
constexpr std::uint32_t kLargeBlock = 128 * 1024;

// The unit has to be above 0. With a unit of 16, 20 becomes 32, while 32 stays 32.
constexpr std::uint32_t roundUp(std::uint32_t value, std::uint32_t unit)
{
    return (value + unit - 1) / unit * unit;
}

struct Extent {
    std::uint32_t size;
    std::uint32_t start;

    [[nodiscard]] std::uint8_t* bytes() const { return reinterpret_cast<std::uint8_t*>(std::uintptr_t{start}); }
    [[nodiscard]] std::uint32_t end() const { return start + size; }
    // Size comes first, so a set of extents is sorted for best fit, and equal sizes go by address.
    bool operator<(const Extent& other) const { return std::pair(size, start) < std::pair(other.size, other.start); }
};

/// Best fit, and neighbours merge.
class FreeList {
public:
    FreeList() { insert({kArenaSize, kArenaStart}); }

    /// Of size 0 when there is no room.
    Extent take(std::uint32_t size)
    {
        // Start 0 sorts before every real extent of this size, so this finds the smallest that
        // fits, at the lowest address.
        const auto fit = bySize_.lower_bound({size, 0});
        if (fit == bySize_.end())
            return {};
        const Extent found = erase(fit->start);
        // The remainder needs no merging: its left neighbour has just been taken, and a free one
        // on its right would have been merged before.
        if (found.size > size)
            insert({found.size - size, found.start + size});
        return {size, found.start};
    }

    // Keeps free extents from ever touching. With 0x100 to 0x140 and 0x180 to 0x200 free, giving
    // back 0x140 to 0x180 joins first the one behind, then the one before, and leaves a single
    // extent from 0x100 to 0x200.
    void give(Extent extent)
    {
        if (byStart_.contains(extent.end()))
            extent.size += erase(extent.end()).size;
        if (auto before = byStart_.lower_bound(extent.start);
            before != byStart_.begin() && (--before)->second.end() == extent.start) {
            const Extent neighbour = erase(before->first);
            extent = {neighbour.size + extent.size, neighbour.start};
        }
        insert(extent);
    }

    [[nodiscard]] const std::set<Extent>& extents() const { return bySize_; }

private:
    void insert(Extent extent)
    {
        byStart_[extent.start] = extent;
        bySize_.insert(extent);
    }

    // An extent must start exactly here, as the node taken from the map is used unchecked. Both
    // indexes change together, or take would hand out memory that is no longer free.
    Extent erase(std::uint32_t start)
    {
        const Extent extent = byStart_.extract(start).mapped();
        bySize_.erase(extent);
        return extent;
    }

    std::map<std::uint32_t, Extent> byStart_;
    std::set<Extent> bySize_;
};

struct Arena {
    FreeList free;
    std::map<std::uint32_t, std::uint32_t> blocks; ///< The size that was asked for, by address.
    std::map<std::uint8_t*, Extent> stacks;
    std::deque<Extent> resting;
    std::uint32_t bytesResting = 0;
    // Counts the sizes asked for, without rounding and red zones. Stacks are not included, though
    // they take room from the same arena.
    std::uint32_t bytesInUse = 0;
    std::uint32_t limit = kArenaSize;
};
// Never destroyed, since other objects free their blocks as the program ends.
Arena& arena = *new Arena;

std::uint32_t pageSize()
{
    return static_cast<std::uint32_t>(getpagesize());
}

// What a block really takes: 20 bytes need 32 + 16 = 48. A block of size 0 still takes 16, which
// gives it an address of its own. Multiples of 16 throughout keep every extent aligned.
std::uint32_t footprint(std::uint32_t size)
{
    return roundUp(size, kAlignment) + kRedZone;
}

void clear(Extent extent)
{
    // The red zone is still poisoned, and the sanitizer would report the memset that clears it.
    ASAN_UNPOISON_MEMORY_REGION(extent.bytes(), extent.size);
    if (extent.size < kLargeBlock) {
        std::memset(extent.bytes(), 0, extent.size);
        return;
    }
    // Only whole pages can be replaced, so the edges are cleared by hand. With 4 KiB pages, an
    // extent from 0x58000010 to 0x58020050 gets fresh pages from 0x58001000 to 0x58020000, and
    // memset clears the 0xFF0 bytes before and the 0x50 after them.
    const std::uint32_t first = roundUp(extent.start, pageSize());
    const Extent pages{extent.end() / pageSize() * pageSize() - first, first};
    if (mmap(pages.bytes(), pages.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE,
             -1, 0) == MAP_FAILED)
        os::panic("the heap lost its memory");
    preferHugePages({pages.bytes(), pages.size});
    std::memset(extent.bytes(), 0, pages.start - extent.start);
    std::memset(pages.bytes() + pages.size, 0, extent.end() - pages.end());
}

void release(Extent extent)
{
    clear(extent);
    ASAN_POISON_MEMORY_REGION(extent.bytes(), extent.size);
    if (extent.size >= kLargeBlock) {
        arena.free.give(extent);
        return;
    }
    arena.resting.push_back(extent);
    // The oldest extents leave first, until no more than kRestingBytes rest. Memory at rest is
    // already zero but cannot be taken yet.
    for (arena.bytesResting += extent.size; arena.bytesResting > kRestingBytes; arena.resting.pop_front()) {
        arena.bytesResting -= arena.resting.front().size;
        arena.free.give(arena.resting.front());
    }
}

} // namespace

void limitHeap(std::uint32_t bytes)
{
    arena.limit = std::min(bytes, kArenaSize);
}

bool isHeapMemory(std::uint32_t address, std::uint32_t length)
{
    auto block = arena.blocks.upper_bound(address);
    if (block == arena.blocks.begin())
        return false;
    const auto [start, size] = *--block;
    // The block is the last one that starts at or below the address. Its size is the one asked
    // for, so the red zone does not count as heap memory.
    return address - start < size && length <= size - (address - start);
}

std::span<std::uint8_t> allocateStack(std::uint32_t size)
{
    const std::uint32_t page = pageSize();
    // One extra page is the guard, the other makes up for a start that is not on a page boundary.
    // With 4 KiB pages, a stack of 0x2000 in an extent at 0x58000010 has its guard at 0x58001000
    // and runs from 0x58002000 to 0x58004000.
    const Extent extent = arena.free.take(roundUp(size, page) + 2 * page);
    if (extent.size == 0)
        return {};
    ASAN_UNPOISON_MEMORY_REGION(extent.bytes(), extent.size);
    std::uint8_t* guard = extent.bytes() + (roundUp(extent.start, page) - extent.start);
    mprotect(guard, page, PROT_NONE);
    arena.stacks[guard + page] = extent;
    return {guard + page, roundUp(size, page)};
}

void freeStack(std::span<std::uint8_t> stack)
{
    // The guard must be accessible again before the release, which clears the extent for later use
    // by blocks.
    mprotect(stack.data() - pageSize(), pageSize(), PROT_READ | PROT_WRITE);
    release(arena.stacks.extract(stack.data()).mapped());
}

} // namespace host

using namespace host;

void* os::calloc(std::size_t count, std::size_t size)
{
    schedulingPoint();
    // The limit may have been set below what is already in use; room is then 0 instead of wrapping
    // round.
    const std::uint32_t room = arena.limit - std::min(arena.limit, arena.bytesInUse);
    // Dividing avoids an overflow of the product: with room for 100 bytes and a size of 8, a count
    // of 12 passes and 13 fails. What passes also fits the 32 bits of wanted.
    const bool allowed = room > 0 && (size == 0 || count <= room / size);
    const auto wanted = static_cast<std::uint32_t>(count * size);
    const Extent extent = allowed ? arena.free.take(footprint(wanted)) : Extent{};
    if (extent.size == 0) {
        fail(ENOMEM);
        return nullptr;
    }
    arena.blocks[extent.start] = wanted;
    arena.bytesInUse += wanted;
    ASAN_POISON_MEMORY_REGION(extent.bytes(), extent.size);
    ASAN_UNPOISON_MEMORY_REGION(extent.bytes(), wanted);
    return extent.bytes();
}

int os::cfree(void* block)
{
    if (!block)
        return kOk;
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const auto entry = arena.blocks.find(static_cast<std::uint32_t>(address));
    // The lookup used only the low 32 bits, so a host pointer beyond them could match a block by
    // chance; comparing the full address rules that out.
    if (entry == arena.blocks.end() || entry->first != address) {
#ifdef KORVA_ADDRESS_SANITIZER
        panic("what was freed is no block of the heap");
#endif
        return fail(EINVAL);
    }
    release({footprint(entry->second), entry->first});
    arena.bytesInUse -= entry->second;
    arena.blocks.erase(entry);
    return kOk;
}

os::HeapInfo os::memInfoGet()
{
    const std::set<Extent>& free = arena.free.extents();
    HeapInfo info{arena.bytesInUse,
                  static_cast<std::uint32_t>(arena.blocks.size()),
                  arena.bytesResting,
                  static_cast<std::uint32_t>(free.size()),
                  free.empty() ? 0 : free.rbegin()->size,
                  arena.limit};
    for (const Extent& extent : free)
        info.bytesFree += extent.size;
    return info;
}
