/// The controller's address space. Everything that the module can point at has a 32-bit address.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

/// The battery-backed memory, which is always mapped.
constexpr std::uint32_t kNvramStart = 0x50000000;
constexpr std::uint32_t kNvramSize = 32 * 1024 * 1024;

/// A zero-filled block of the system heap, or null.
[[nodiscard]] void* calloc(std::size_t count, std::size_t size);
/// Null is ignored. Anything else that is not a block in use is refused with `kError`.
int cfree(void* block);

struct HeapInfo {
    std::uint32_t bytesInUse;
    std::uint32_t blocksInUse;
    std::uint32_t bytesFree;
    std::uint32_t blocksFree;
    std::uint32_t largestFreeBlock;
    std::uint32_t bytesTotal; ///< All that the heap holds, the stacks of the tasks included.
};
HeapInfo memInfoGet();

/// The way to flash, to registers, and to every address that a user types or a file supplies: the bytes, or null
/// when the board has no such memory over the whole range. Flash is not writable this way.
[[nodiscard]] const std::uint8_t* readableMemory(std::uint32_t address, std::uint32_t length);
[[nodiscard]] std::uint8_t* writableMemory(std::uint32_t address, std::uint32_t length);

} // namespace os
