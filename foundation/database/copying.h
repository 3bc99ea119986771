/// The database's memory routines, which applications use too.
///
/// The copies return the caller's side advanced past what moved: the destination when `reading`, else the source.
#pragma once

#include <cstdint>

namespace korva {

void* cpymem(int reading, void* destination, const void* source, std::uint32_t length);
void* cpylmem(int reading, void* destination, const void* source, std::uint32_t length);
/// Between two big-endian words: out of the masked field into a number, or from a number into the field. An empty
/// mask reads 0 and writes nothing.
void* cpybit_field(int reading, void* destination, const void* source, std::uint32_t mask);

/// Gives the processor up for a tick after every 64 KiB.
void clr_mem(void* address, std::uint32_t length);
/// The difference of the first bytes that differ, or 0.
int cmpmem(const void* a, const void* b, std::uint32_t length);

} // namespace korva
