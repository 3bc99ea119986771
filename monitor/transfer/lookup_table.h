/// The table J758LOOK, in which modules publish their file functions for one another.
#pragma once

#include "foundation/support/address.h"

#include <array>

namespace korva {

/// The file functions are those of the DBMR file system, which another module supplies.
struct FileLookup {
    Ptr32<void> startUncompress; ///< The decompression service's.
    Ptr32<int(void* file)> close;
    std::array<be32, 4> others1;
    Ptr32<char*(char* buffer, int size, void* file)> readLine;         ///< Null at the end.
    Ptr32<void*(const char* name, const char* mode, int* error)> open; ///< Null on failure.
    std::array<be32, 2> others2;
    Ptr32<int(void* buffer, int itemSize, int items, void* file)> read;
    std::array<be32, 3> others3;
};
static_assert(sizeof(FileLookup) == 56);

// The modes of `j758_find_lookup`.
constexpr int kLookupUser = 1; ///< When the table is new, waits for the others to fill it.
constexpr int kLookupSupplier = 2;

/// Creates the table, or attaches to it. Null when it cannot be created.
FileLookup* j758_find_lookup(int mode);

} // namespace korva
