/// A table may belong to a process. Others then see its valid records only, and must respect its locks.
///
/// Ownership outlives the process, but not a restart. Nothing waits: another's table gives `DB_REFUSED` at once.
#pragma once

#include "foundation/database/records.h"

#include <cstdint>

namespace korva {

db_status db_access(db_request* request);
/// Whether the table is the caller's or nobody's.
bool actsAsOwner(const TID& tid);

/// How many records the caller may reach, and what it is told about the others.
struct RecordLimit {
    std::int32_t records;
    db_status beyond;
};
RecordLimit recordLimit(const TID& tid);

/// `Pid::none` releases the table, and its locks with it.
db_status assign_table(TID* tid, Pid owner);
/// `flag` is `READ_ONLY_FLAG` or `EXCLUSIVE_FLAG`. Locking a table without owner makes it the caller's.
db_status lock_table(TID* tid, std::uint16_t flag);
db_status unlock_table(TID* tid, std::uint16_t flag);

} // namespace korva
