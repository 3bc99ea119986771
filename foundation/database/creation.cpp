#include "foundation/config/config_memory.h"
#include "foundation/database/checksums.h"
#include "foundation/database/copying.h"
#include "foundation/database/images.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tables.h"
#include "foundation/database/tree.h"
#include "foundation/memory/allocators.h"
#include "foundation/support/guards.h"
#include "foundation/upcalls.h"

#include <cstring>
#include <limits>
#include <optional>

namespace korva {

namespace {

constexpr std::uint32_t kMaxRecordSize = std::numeric_limits<std::uint16_t>::max();

/// The table that the caller asks for.
struct Wish {
    const char* name;
    const RecordDefinition* definition;
    std::int32_t capacity;
    std::uint32_t recordSize;
    std::uint16_t control;
    std::uint8_t* suppliedData;

    [[nodiscard]] std::uint16_t storage() const { return control & kStorageMask; }
    [[nodiscard]] bool nonVolatile() const { return (control & NVRAM_TBL) != 0; }
    [[nodiscard]] std::uint64_t bytes() const { return dataSize(control, capacity, recordSize); }
    [[nodiscard]] std::uint16_t elements() const
    {
        return definition && (control & kElementKindMask) == MULTI_ELEMENT ? definition->elementCount.value() : 1;
    }
};

struct Outcome {
    db_status status;
    TID* tid = nullptr;
    bool freshData = false;
};

bool supported(std::uint16_t storage)
{
    const int kind = storage & ~GLOBAL_TBL;
    return storage == EPROM_TBL || ((kind == NVRAM_TBL || kind == RAM_TBL) && !lacksGlobalArea(storage));
}

std::uint32_t impliedRecordSize(const Wish& wish)
{
    const auto elements = elementsOf(*wish.definition);
    return elements.empty() ? 0 : ElementPlace::of(elements[wish.elements() - 1]).end();
}

/// Null for a table without data, and nothing when memory is short.
std::optional<std::uint8_t*> obtainData(const Wish& wish)
{
    if (wish.storage() == EPROM_TBL)
        return wish.suppliedData;
    if (wish.bytes() == 0)
        return nullptr;
    if (wish.bytes() > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    void* data = wish.nonVolatile() ? nvalloc(wish.bytes()) : alloc(wish.bytes());
    if (!data)
        return std::nullopt;
    // A non-volatile block may still hold the secrets of an earlier configuration.
    return static_cast<std::uint8_t*>(std::memset(data, 0, wish.bytes()));
}

void describe(TID& tid, const Wish& wish, int partition)
{
    tid.max_records = wish.capacity;
    tid.record_def = wish.definition;
    tid.elements = wish.elements();
    tid.owner = Pid::none;
    tid.control = withPartition(wish.control & ~(READ_ONLY_FLAG | EXCLUSIVE_FLAG), partition);
}

void giveData(TID& tid, const Wish& wish, std::uint8_t* data)
{
    tid.db_addr = data;
    tid.valid_records = wish.storage() == EPROM_TBL ? wish.capacity : 0;
}

Outcome insert(const Wish& wish, TID& parent, bool lesser)
{
    auto* tid = static_cast<TID*>(nvalloc(sizeof(TID)));
    const auto data = tid ? obtainData(wish) : std::nullopt;
    if (!data) {
        nvfree(tid);
        return {DB_NO_MEMORY};
    }

    *tid = {};
    cpy_name(tid->table_name, wish.name);
    tid->parent_node = &parent;
    tid->record_size = wish.recordSize;
    describe(*tid, wish, partitionOf(parent.control));
    giveData(*tid, wish, *data);
    admitAddresses(*tid);
    renewChecksums(*tid);

    (lesser ? parent.lesser_node : parent.greater_node) = tid;
    renewTidChecksum(parent);
    return {DB_OK, tid, true};
}

bool keepsItsData(const TID& tid, const Wish& wish)
{
    return wish.nonVolatile() && tid.max_records == wish.capacity && storedData(tid).size() == wish.bytes() &&
           inConfigMemory(tid.db_addr.address());
}

Outcome reattach(const Wish& wish, TID& tid)
{
    if (wish.nonVolatile() && tid.record_size != wish.recordSize)
        return {DB_EXISTS | DB_RECORD_RANGE};

    const bool kept = keepsItsData(tid, wish);
    if (!kept) {
        // The old area goes only once there is a new one. `nvfree` leaves alone what is not the heap's.
        const auto data = obtainData(wish);
        if (!data)
            return {DB_NO_MEMORY};
        if (wish.nonVolatile())
            nvfree(tid.db_addr);
        giveData(tid, wish, *data);
        if (wish.storage() != EPROM_TBL)
            tid.record_size = wish.recordSize;
    }

    // Data that stays is judged by the kind of checksum it had.
    const bool keptIntact = kept && tid.tbl_checksum == expectedDataChecksum(tid);
    describe(tid, wish, partitionOf(tid.control));
    admitAddresses(tid);
    db_status status = DB_EXISTS;
    if (wish.control & CHECKSUM_FLAG && !keptIntact && tid.tbl_checksum != expectedDataChecksum(tid)) {
        status |= DB_BAD_CHECKSUM;
        tid.valid_records = 0;
    }
    renewChecksums(tid);
    return {status, &tid, !kept};
}

Outcome insertOrReattach(const Wish& wish)
{
    const PreemptionOff exclusive;
    TID* node = nullptr;
    root_check(&node, wish.control & GLOBAL_TBL ? kGlobalArea : kOwnArea);
    const int order = table_search(wish.name, &node);
    if (!node)
        return {DB_BAD_AREA};
    return order == 0 ? reattach(wish, *node) : insert(wish, *node, order < 0);
}

} // namespace

db_status create_table(const RecordDefinition* record_def, std::int32_t max_records, std::uint32_t record_size,
                       std::uint16_t control, const char* name, TID** tid)
{
    Wish wish{name, record_def, max_records, record_size, control, nullptr};
    if (record_size == 0 && record_def)
        wish.recordSize = impliedRecordSize(wish);
    if (wish.recordSize > kMaxRecordSize) {
        velmoris_logger("E101: CreateTbl: RecordSize (%d) exceeds limit (65K)", wish.recordSize);
        return DB_RECORD_RANGE;
    }
    if (max_records < 0)
        return DB_RECORD_RANGE;
    if (!supported(wish.storage()))
        return DB_REFUSED;
    if (wish.storage() == EPROM_TBL)
        wish.suppliedData = reinterpret_cast<std::uint8_t*>(*tid);

    const Outcome outcome = insertOrReattach(wish);
    if (!outcome.tid)
        return outcome.status;
    if (outcome.freshData && wish.nonVolatile())
        clr_mem(outcome.tid->db_addr, wish.bytes());
    *tid = outcome.tid;
    return outcome.status;
}

} // namespace korva
