/// Task memory, global memory and the non-volatile heap. Every allocation gives null when its heap is exhausted.
#pragma once

#include <cstdint>

namespace korva {

/// Zero-filled, from the system heap.
[[nodiscard]] void* alloc(std::uint32_t size);
[[nodiscard]] void* galloc(std::uint32_t size);
/// Frees a block of either kind, and returns null.
void* gfree(void* block);

/// A block of configuration memory, which survives a restart. It is not cleared.
[[nodiscard]] void* nvalloc(std::uint32_t size);
/// 0 when freed, -1 when it is no block in use, -2 for null.
int nvfree(void* block);
/// 0, or -2 for null: a block belongs to whoever holds it.
int nvgrab(void* block);

// One non-volatile heap serves all partitions.
[[nodiscard]] void* gnvalloc(std::uint32_t size);
int gnvfree(void* block);
/// The size of the global header of a multi-partition configuration.
std::uint32_t gnvhead_size();

// This controller has no second processor with memory of its own: these return -1.
int ggrab(void* block);
int gnvgrab(void* block);
int global_resume();
int global_suspend();
/// Returns 0.
int find_image_info();

} // namespace korva
