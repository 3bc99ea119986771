#include "foundation/database/regions.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/loading.h"
#include "foundation/config/partitions.h"
#include "foundation/config/system_pointers.h"
#include "foundation/database/checksums.h"
#include "foundation/database/table_data.h"
#include "foundation/executive/partition.h"
#include "foundation/executive/semaphore.h"
#include "foundation/memory/allocators.h"
#include "foundation/memory/nv_heap.h"
#include "foundation/support/guards.h"

#include <optional>

namespace korva {

namespace {

// The kinds of region semaphore.
constexpr int kSharedByPartitions = 1;
constexpr int kOfSinglePartition = 2;

/// The last byte of a region's semaphore name.
std::optional<std::uint8_t> regionCode(int area)
{
    constexpr std::uint8_t kGlobalCode = 9;
    constexpr std::uint8_t kGlobalHeaderCode = 10;
    constexpr std::uint8_t kSinglePartitionCode = 11;
    if (cfg_IsSingleNode) {
        if (area == kOwnArea || area == kGlobalArea || area == kHeapArea)
            return kSinglePartitionCode;
    } else if (area == kGlobalArea) {
        return kGlobalCode;
    } else if (area == kGlobalHeaderArea) {
        return kGlobalHeaderCode;
    } else if (area >= 1 && area <= MAX_NODES) {
        return area;
    }
    return std::nullopt;
}

template <typename Header>
void dropRunTimeTables(Header* header, std::uint32_t heapStart)
{
    if (!header)
        return;
    if (header->start.dbase_anchor.address() >= heapStart)
        changeHeader(*header, [](Header& changed) { changed.start.dbase_anchor = nullptr; });
    TID* root = tidAt(header->start.dbase_anchor.address());
    check_tree(root, heapStart, 0);

    // A configuration table that was created anew at run time has its data in the heap, or in RAM.
    walkTree(root, TreeOrder::parentFirst, [heapStart](TID& tid) {
        forgetEarlierRun(tid);
        if (tid.db_addr.address() >= heapStart) {
            tid.db_addr = nullptr;
            tid.valid_records = 0;
            renewChecksums(tid);
        }
    });
}

} // namespace

int get_dbmr_info(int* areas)
{
    int count = 0;
    if (cfg_IsSingleNode) {
        areas[count++] = kOwnArea;
        const std::uint32_t free = systemPointer(kSysNvramFree);
        if (free != 0 && systemPointer(kSysTableRoot) > free)
            areas[count++] = kHeapArea;
        return count;
    }
    for (; count < cfg_NodeCount; ++count)
        areas[count] = count + 1;
    if (systemPointer(kSysGlobalTableRoot) != 0)
        areas[count++] = kGlobalArea;
    if (systemPointer(kSysGlobalNvramFree) != 0)
        areas[count++] = kGlobalHeaderArea;
    return count;
}

db_status get_dbmr_node_info(int area, std::uint32_t* base, std::uint32_t* size)
{
    *base = *size = 0;
    AreaAnchors anchors{};
    if (const db_status status = anchor_info(&anchors, area))
        return status;

    *base = area == kGlobalArea || area == kHeapArea ? anchors.root : anchors.base;
    const std::uint32_t start = area == kGlobalArea ? anchors.root : systemPointer(kSysNvramBase);
    if (area == kGlobalHeaderArea)
        *size = gnvhead_size();
    else if (start < anchors.free)
        *size = anchors.free - start + sizeof(nvblock);
    return DB_OK;
}

db_status semaphore_name(p2vName* name, int* kind, int area)
{
    constexpr unsigned kDatabaseApplication = 7;
    const auto code = regionCode(area);
    if (!code) {
        *kind = -1;
        return DB_BAD_AREA;
    }
    *name = genApplID_p('C', kDatabaseApplication, 'S', *code);
    *kind = cfg_IsSingleNode ? kOfSinglePartition : kSharedByPartitions;
    return DB_OK;
}

db_status dbmr_init()
{
    if (partitionIdWord() > 1)
        return DB_OK;
    int areas[MAX_NODES + 2];
    for (const int area : std::span(areas, get_dbmr_info(areas))) {
        p2vName name{};
        int kind = 0;
        Sid semaphore = Sid::none;
        if (semaphore_name(&name, &kind, area) != DB_OK ||
            sm_create(name, 1, kind == kSharedByPartitions, &semaphore) != p2vStatus::ok)
            return DB_REFUSED;
    }
    return DB_OK;
}

void dbmr_clean()
{
    const PreemptionOff exclusive;
    const std::uint32_t heapStart = systemPointer(kSysNvramFree);
    if (!isHeapStart(heapStart))
        return;
    dropRunTimeTables(globalHeader(), heapStart);
    for (int partition = 0; partition < cfg_NodeCount; ++partition)
        dropRunTimeTables(partitionHeader(partition), heapStart);
    cfg_ResetNvramBlock();
}

void check_tree(TID* tid, std::uint32_t boundary, int below)
{
    walkTree(tid, TreeOrder::parentFirst, [=](TID& node) {
        for (Ptr32<TID>* link : {&node.lesser_node, &node.greater_node})
            if (below ? link->address() < boundary : link->address() >= boundary)
                *link = nullptr;
        renewTidChecksum(node);
    });
}

} // namespace korva
