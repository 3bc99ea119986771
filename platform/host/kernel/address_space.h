/// What the board puts into the controller's address space, beside the heap.
#pragma once

#include <cstdint>
#include <span>

namespace host {

constexpr std::uint32_t kArenaStart = 0x58000000;
constexpr std::uint32_t kArenaSize = 512 * 1024 * 1024;

enum class Access { readOnly, readWrite };

/// Lets `os::readableMemory`, and `os::writableMemory` if so allowed, reach the bytes at an address of the
/// controller's. They must stay until the window is removed.
void addWindow(std::uint32_t address, std::span<std::uint8_t> bytes, Access access);
void removeWindow(std::uint32_t address);

/// Makes a host file of `os::kNvramSize` bytes the battery-backed memory. Until then that is blank memory, shared
/// with child processes. False when the file cannot be mapped.
[[nodiscard]] bool mapNvram(int hostFd);

/// Lets `os::calloc` fail once that many bytes are in use.
void limitHeap(std::uint32_t bytes);

// For the kernel itself.

void mapAddressSpace();
/// Whether the range lies within one block of the heap.
bool isHeapMemory(std::uint32_t address, std::uint32_t length);
/// Stacks lie in the arena too, above a guard page. Empty when there is no room.
std::span<std::uint8_t> allocateStack(std::uint32_t size);
void freeStack(std::span<std::uint8_t> stack);

/// For megabytes that are about to be filled: a fault for every page would cost more than the filling.
void preferHugePages(std::span<std::uint8_t> memory);

} // namespace host
