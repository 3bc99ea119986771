#include "foundation/config/config_memory.h"
#include "foundation/config/loading.h"
#include "foundation/config/partitions.h"
#include "foundation/database/checksums.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tree.h"

namespace korva {

namespace {

/// A partition is built as if it lay at `oldBase`.
struct Move {
    std::uint32_t oldBase;
    std::uint32_t oldFree;
    std::uint32_t delta;

    [[nodiscard]] std::uint32_t moved(std::uint32_t address) const { return address == 0 ? 0 : address + delta; }

    template <typename T>
    void apply(Ptr32<T>& pointer) const
    {
        pointer = Ptr32<T>::at(moved(pointer.address()));
    }

    void operator()(TID& tid) const
    {
        apply(tid.parent_node);
        apply(tid.lesser_node);
        apply(tid.greater_node);
        apply(tid.record_def);
        if (ownsData(tid))
            apply(tid.db_addr);
    }

    /// As the image was checked: data that begins where the partition ends lies in it only when it has no bytes.
    [[nodiscard]] bool ownsData(const TID& tid) const
    {
        const std::uint32_t address = tid.db_addr.address();
        const bool empty = dataSize(tid.control, tid.max_records, tid.record_size) == 0;
        return address >= oldBase && (address < oldFree || (address == oldFree && empty));
    }
};

bool relocate(nvhead& header)
{
    HeaderStart& start = header.start;
    const Move move{start.nvram_base, start.nvram_free, toAddress(&header) - start.nvram_base};
    start.nvram_base = toAddress(&header);
    start.nvram_free = move.moved(start.nvram_free);
    start.vme_ioanchor = move.moved(start.vme_ioanchor);
    move.apply(start.dbase_anchor);
    renewHeaderCrc(header);
    return walkTree(tidAt(start.dbase_anchor.address()), TreeOrder::parentFirst, move);
}

void stamp(TID& tid, int partition)
{
    tid.control = withPartition(tid.control, partition);
    renewTidChecksum(tid);
}

bool adoptTree(const HeaderStart& header, int partition)
{
    TID* root = tidAt(header.dbase_anchor.address());
    const bool sound = walkTree(root, TreeOrder::parentFirst, [partition](TID& tid) {
        forgetEarlierRun(tid);
        stamp(tid, partition);
    });
    return sound && root == header.dbase_anchor;
}

} // namespace

int cfg_AdjustTableAddrs()
{
    if (cfg_IsSingleNode)
        return adoptTree(baseHeader(), 0) ? 0 : -1;

    bool sound = adoptTree(baseHeader(), kGlobalPartition);
    for (int partition = 0; partition < cfg_NodeCount; ++partition) {
        cfg_VelmorisNode = partition;
        if (nvhead* header = partitionHeader(partition))
            sound = relocate(*header) && adoptTree(header->start, partition) && sound;
    }
    return sound ? 0 : -1;
}

void cfg_SetTidNodeId(TID* root, int partition)
{
    walkTree(root, TreeOrder::parentFirst, [partition](TID& tid) { stamp(tid, partition); });
}

} // namespace korva
