/*
 * Provides the named database tables that hold the logs' rings and records. A creator goes through
 * `create`, which makes the table or takes over an existing one, and then enters its data address
 * in `readyTables`. Callers that only attach poll that map until the address appears. A database
 * status that is not tolerated ends in `giveUp`.
 */
#include "menus/logs/buffers.h"

#include "foundation/database/checksums.h"
#include "foundation/database/ownership.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tables.h"
#include "foundation/executive/partition.h"
#include "foundation/executive/process.h"
#include "menus/logs/rings.h"
#include "menus/logs/suspension.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>

namespace korva::menus {
namespace {

constexpr std::uint32_t kPollTicks = 10;
constexpr std::size_t kHeaderBytes = 10;

/// The tables of this run, by partition and name. That a table exists is not enough: it may be left from the last run.
std::map<std::pair<int, std::string>, void*> readyTables;

// Looking up a missing key inserts null, which means not ready. The reference stays valid while
// other entries are added to the map.
void*& readyData(const BufferSpec& layout)
{
    return readyTables[{layout.global ? kGlobalPartition : nodeId_p(), layout.name}];
}

void check(db_status status, Place where = Place::here())
{
    if (status != DB_OK)
        giveUp(status, where);
}

/// Divides the data of a table that an earlier release left into records of today's size. Returns their number.
int redimension(const char* name, std::size_t entrySize)
{
    TID* table = nullptr;
    check(find_table(name, &table) & ~DB_NO_RECORD_DEF);
    // Rounds down: 1,210 bytes hold 50 records of 24, and the rest goes unused.
    const auto records = static_cast<int>(storedData(*table).size() / entrySize);
    table->record_size = static_cast<std::uint16_t>(entrySize);
    table->max_records = table->valid_records = records;
    renewChecksums(*table);
    return records;
}

void* create(const BufferSpec& layout, std::size_t entrySize, bool ringHeader)
{
    const auto control =
        static_cast<std::uint16_t>((layout.inNvram ? NVRAM_TBL : RAM_TBL) | (layout.global ? GLOBAL_TBL : 0));
    // The header takes up whole records at the front: one of 24 bytes, or three of 4 bytes.
    const int headerRecords = ringHeader ? static_cast<int>(kHeaderBytes / entrySize + 1) : 0;
    int records = std::max(layout.capacity, 0) + headerRecords;

    TID* table = nullptr;
    db_status status = create_table(nullptr, records, entrySize, control, layout.name, &table);
    // True only if the first attempt met a table of matching size; a redimensioned one gets a new
    // header.
    const bool keepsEntries = layout.inNvram && status == DB_EXISTS;
    if (status == (DB_EXISTS | DB_RECORD_RANGE)) {
        const int fitting = redimension(layout.name, entrySize);
        // User events use whatever room the old table offers, up to 32,767 records, because the
        // ring's capacity is a 16-bit number.
        if (entrySize == sizeof(UserEventRecord) && fitting > headerRecords)
            records = std::min<int>(fitting, std::numeric_limits<std::int16_t>::max());
        status = create_table(nullptr, records, entrySize, control, layout.name, &table);
    }
    check(status & ~DB_EXISTS);
    check(assign_table(table, Pid::none));
    check(set_records(table, records));

    void* data = storedData(*table).data();
    if (!data)
        giveUp(DB_NOT_VALID);
    if (ringHeader) {
        auto& header = *static_cast<vr_ring_header*>(data);
        // With 24-byte entries and a capacity of 100, the table has 101 records and the ring 100.
        const auto capacity = static_cast<std::int16_t>(records - headerRecords);
        if (!keepsEntries || header.capacity != capacity || !header.consistent())
            header = {capacity, 0, 0, layout.stopWhenFull};
    }
    return data;
}

} // namespace

void* allocate_buffer(const BufferSpec& layout, std::size_t entrySize, bool ringHeader)
{
    void*& data = readyData(layout);
    // Stored only after `create` has set up the ring header, so a waiting task does not find a
    // ring without one.
    if (!layout.attachOnly)
        data = create(layout, entrySize, ringHeader);
    while (!data)
        pause_p(kPollTicks);
    return data;
}

} // namespace korva::menus
