/// Tables that keep a file's content in the non-volatile heap.
#pragma once

#include "foundation/database/tid.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace korva {

bool tableExists(const char* name);

/// The valid records in place, as one run of bytes. Empty when the table is missing or cannot be reached.
std::span<char> tableContent(const char* name);

/// The status with which the database turns away a reader of an existing table that has no content.
constexpr db_status kNoContent = DB_NOT_VALID;

/// Creates the table, or gives it new dimensions: as many records of that size as the content needs, the last one
/// filled up with zeros. A failure leaves the table as it was.
[[nodiscard]] db_status storeTable(const char* name, std::size_t recordSize, std::string_view content);

} // namespace korva
