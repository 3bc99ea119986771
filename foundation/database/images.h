/// Reaching the table of a given name in another area (its image there), by the area codes of "tree.h".
///
/// All trees hold absolute addresses, so every `offset` comes back as 0. An image's stored data is what is used.
#pragma once

#include "foundation/database/tree.h"

#include <cstdint>

namespace korva {

/// The region lock: 0, or 1 for any area but `kOwnArea` in a single-partition configuration. It never waits.
int grab_image(int area);
int release_image(int area);
/// Whether the table is a global one and there is no global area.
bool lacksGlobalArea(std::uint16_t control);

/// As `find_table`; `DB_BAD_AREA` for an area without a tree.
db_status find_image_table(const char* name, TID** tid, std::int32_t* offset, int area);
/// As `table_search`.
int image_search(const char* name, TID** cursor, const AreaAnchors* anchors, std::int32_t* offset);

/// The number of valid records and the address of one of them; 0 and null on failure.
db_status get_image_tbl(const char* name, std::int32_t* count, int area, std::int32_t record, void** address);
db_status get_image_rec_size(const char* name, int area, std::uint32_t* size);

/// One record. These and the next two give 1 when the region lock is refused.
db_status read_image(const char* name, std::int32_t record, int area, void* buffer);
db_status write_image(const char* name, std::int32_t record, int area, const void* buffer);
/// Copy records from the caller's table to its image in a partition, and back. The record sizes must agree.
db_status update_image(const char* name, std::int32_t record, std::int32_t count, int area);
db_status update_local(const char* name, std::int32_t record, std::int32_t count, int area);

/// Copies with preemption off. 0, or 0x104 when the copy fails.
int store_dl_image(void* destination, std::uint32_t length, const void* source);
/// Copies the start of a table of the caller's partition, but no more than it holds. Returns the number of valid
/// records; with 0 nothing was copied.
int j581_copy_local_tbl(const char* name, void* buffer, std::uint32_t length);

} // namespace korva
