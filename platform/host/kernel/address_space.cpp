/*
 * Turns the controller's 32-bit addresses into host pointers. The arena and the NVRAM are mapped
 * at the controller's own addresses, so there the pointer equals the address; the bytes of other
 * windows may lie elsewhere and are found in a map by start address. Reads and writes both go
 * through reach, which gives null unless one window or one heap block covers the whole range.
 */
#include "platform/host/kernel/address_space.h"

#include "os/memory.h"
#include "platform/host/kernel/scheduler.h"

#include <map>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace host {
namespace {

struct Window {
    std::span<std::uint8_t> bytes;
    Access access;
};
// Never destroyed, since other objects remove their windows as the program ends.
std::map<std::uint32_t, Window>& windows = *new std::map<std::uint32_t, Window>;

std::uint8_t* at(std::uint32_t address)
{
    return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
}

bool mapAt(std::uint32_t address, std::uint32_t size, int flags, int fd = -1)
{
    return mmap(at(address), size, PROT_READ | PROT_WRITE, flags, fd, 0) == at(address);
}

std::uint8_t* reach(std::uint32_t address, std::uint32_t length, Access access)
{
    if (auto entry = windows.upper_bound(address); entry != windows.begin()) {
        const auto& [start, window] = *--entry;
        const std::uint32_t offset = address - start;
        // Subtracting the offset avoids an overflow that adding the length could cause: in a
        // window of 0x100 bytes, offset 0xF0 allows a length of 0x10 but not 0x11.
        if (offset < window.bytes.size() && length <= window.bytes.size() - offset)
            return access == Access::readOnly || window.access == Access::readWrite ? &window.bytes[offset] : nullptr;
    }
    return isHeapMemory(address, length) ? at(address) : nullptr;
}

} // namespace

void addWindow(std::uint32_t address, std::span<std::uint8_t> bytes, Access access)
{
    windows[address] = {bytes, access};
}

void removeWindow(std::uint32_t address)
{
    windows.erase(address);
}

bool mapNvram(int hostFd)
{
    // MAP_FIXED replaces the blank memory that mapAddressSpace put here, so that call has to come
    // first.
    return mapAt(os::kNvramStart, os::kNvramSize, MAP_SHARED | MAP_FIXED, hostFd);
}

void mapAddressSpace()
{
    // MAP_FIXED_NOREPLACE fails where something is mapped already, instead of silently replacing
    // it.
    constexpr int kFresh = MAP_ANONYMOUS | MAP_FIXED_NOREPLACE | MAP_NORESERVE;
    if (!mapAt(os::kNvramStart, os::kNvramSize, MAP_SHARED | kFresh) ||
        !mapAt(kArenaStart, kArenaSize, MAP_PRIVATE | kFresh))
        os::panic("the controller's addresses are in use in this process");
    addWindow(os::kNvramStart, {at(os::kNvramStart), os::kNvramSize}, Access::readWrite);
}

void preferHugePages(std::span<std::uint8_t> memory)
{
    void* start = memory.data();
    std::size_t size = memory.size();
    if (std::align(getpagesize(), 1, start, size))
        madvise(start, size, MADV_HUGEPAGE);
}

} // namespace host

const std::uint8_t* os::readableMemory(std::uint32_t address, std::uint32_t length)
{
    return host::reach(address, length, host::Access::readOnly);
}

std::uint8_t* os::writableMemory(std::uint32_t address, std::uint32_t length)
{
    return host::reach(address, length, host::Access::readWrite);
}
