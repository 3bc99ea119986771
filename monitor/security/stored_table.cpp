#include "monitor/security/stored_table.h"

#include "foundation/config/config_memory.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tables.h"
#include "foundation/memory/allocators.h"
#include "foundation/support/guards.h"
#include "monitor/security/secrets.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace korva {
namespace {

void releaseData(const TID& table)
{
    if (!inConfigMemory(table.db_addr.address()))
        return;

    const auto data = storedData(table);
    wipe(data.data(), data.size());
    // A table that came with the configuration has its data in front of the heap.
    if (table.db_addr.address() >= baseHeader().nvram_free)
        nvfree(table.db_addr);
}

/// The database refuses another record size for a table that exists, so the identifier is changed here.
void replaceData(TID& table, std::span<std::uint8_t> data, std::size_t recordSize)
{
    const PreemptionOff whole;
    const TID old = table;
    table.db_addr = data.data();
    table.record_size = static_cast<std::uint16_t>(recordSize);
    table.max_records = static_cast<std::int32_t>(data.size() / recordSize);
    table.valid_records = table.max_records;
    if (table.control & (CHECKSUM_FLAG | TBL_CSUM_CALCULATED))
        table.tbl_checksum = tvx_checksum(data.data(), static_cast<std::uint32_t>(data.size()));
    table.tid_checksum = tvx_checksum(&table, offsetof(TID, tid_checksum));
    releaseData(old);
}

TID* tableNamed(const char* name)
{
    TID* table = nullptr;
    find_table(name, &table);
    return table;
}

} // namespace

bool tableExists(const char* name)
{
    return tableNamed(name) != nullptr;
}

std::span<char> tableContent(const char* name)
{
    const TID* table = tableNamed(name);
    if (!table)
        return {};

    // Not the RAM copy: what is written here must outlast a restart.
    const auto data = storedData(*table);
    const std::uint64_t size = dataSize(table->control, table->valid_records, table->record_size);
    return {reinterpret_cast<char*>(data.data()), size <= data.size() ? static_cast<std::size_t>(size) : 0};
}

db_status storeTable(const char* name, std::size_t recordSize, std::string_view content)
{
    if (recordSize > std::numeric_limits<std::uint16_t>::max())
        return DB_RECORD_RANGE;

    const std::size_t size = std::max<std::size_t>((content.size() + recordSize - 1) / recordSize, 1) * recordSize;
    auto* block = static_cast<std::uint8_t*>(nvalloc(static_cast<std::uint32_t>(size)));
    if (!block)
        return DB_NO_MEMORY;

    TID* table = tableNamed(name);
    if (!table) {
        const db_status status =
            create_table(nullptr, 0, static_cast<std::uint32_t>(recordSize), NVRAM_TBL, name, &table);
        if ((status & ~DB_EXISTS) != DB_OK) {
            nvfree(block);
            return status;
        }
    }

    std::fill(std::ranges::copy(content, block).out, block + size, 0);
    replaceData(*table, {block, size}, recordSize);
    return DB_OK;
}

} // namespace korva
