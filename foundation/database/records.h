/// Reading and writing records and their elements. Any task may call; nothing waits.
///
/// A table whose data is gone, as a RAM table's is until it is created again after a restart, gives `DB_NOT_VALID`.
#pragma once

#include "foundation/database/tid.h"

#include <cstdint>

namespace korva {

// The modes of `db_data`; every other value writes.
constexpr int kDbLocate = -2;
constexpr int kDbRead = -1;
constexpr int kDbWrite = 1;

constexpr std::int32_t kLastRecord = -1;
constexpr int kWholeRecord = -1;

/// What the range check and the access check are asked.
struct db_request {
    const TID* tid;
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t element = 0;
    int mode = kDbRead;
    Pid pid = Pid::none; ///< Filled in by the access check.
};

db_status db_range(const db_request* request);
/// The range check, then the access check.
db_status checkRequest(db_request request);

/// Moves one element of each record from `first` to `last`, between the table and consecutive places of `buffer`; a
/// bit field moves as a big-endian word. To locate, `buffer` is the address of a pointer, which is set to the element
/// in the last record.
db_status db_data(int mode, TID* tid, std::int32_t first, std::int32_t last, int element, void* buffer);

/// One record in place, or null.
template <typename Record>
Record* locateRecord(TID* tid, std::int32_t record = 0)
{
    void* data = nullptr;
    return tid && db_data(kDbLocate, tid, record, record, kWholeRecord, &data) == DB_OK ? static_cast<Record*>(data)
                                                                                        : nullptr;
}

db_status set_records(TID* tid, std::int32_t count);
/// Searches the data that `db_data` reaches from `*record` up, or from its absolute value down, for a record whose
/// element is `key`. `out`, which may be null, receives the whole record.
db_status find_record(TID* tid, int element, const void* key, std::int32_t* record, void* out);

} // namespace korva
