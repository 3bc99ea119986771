/// Finding and creating tables. Of a name, the first 8 characters count, in any case. Any task may call.
#pragma once

#include "foundation/database/tid.h"

#include <cstdint>
#include <span>

namespace korva {

/// Looks in the caller's partition, then among the global tables. `DB_NO_RECORD_DEF` still gives the table.
db_status find_table(const char* name, TID** tid);

/// Creates a table, or attaches to the one of that name (`DB_EXISTS`). An NVRAM table of unchanged size keeps its
/// data; any other starts zero-filled and without valid records. For an `EPROM_TBL`, `*tid` brings the data's address.
/// A failure changes nothing; `DB_BAD_AREA` says that the tree has no root or is damaged.
db_status create_table(const RecordDefinition* record_def, std::int32_t max_records, std::uint32_t record_size,
                       std::uint16_t control, const char* name, TID** tid);

db_status get_ctrl_word(const char* name, std::uint16_t* control);
db_status get_rec_size(const char* name, std::uint16_t* size);
/// Each output may be null.
db_status get_table_parameters(const TID* tid, std::int32_t* max_records, std::int32_t* valid_records, Pid* owner,
                               std::uint16_t* control);
/// Returns the number of valid records and, unless that is 0, gives the first element of the first. -1 when they
/// cannot be reached.
int get_tbl(const char* name, void** data);

struct TableContents {
    std::span<std::uint8_t> bytes;
    std::uint16_t recordSize;
};
/// The valid records of a table, whole and in place. Empty when it is missing, or they cannot be reached.
TableContents tableContents(const char* name);

/// The same as records of a type; none when the table's have another size.
template <typename Record>
std::span<Record> tableRecords(const char* name)
{
    const auto [bytes, recordSize] = tableContents(name);
    if (recordSize != sizeof(Record))
        return {};
    return {reinterpret_cast<Record*>(bytes.data()), bytes.size() / sizeof(Record)};
}

} // namespace korva
