#include "foundation/config/partition_list.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/config/ram_copies.h"

namespace korva {

namespace {

void emptyList()
{
    dropRamCopies();
    for (cfg_node_entry& entry : cfg_NodeList)
        entry.nvhead_addr = entry.System_Node_id = 0;
    cfg_VelmorisNode = 0;
}

} // namespace

void listSinglePartition()
{
    emptyList();
    cfg_IsSingleNode = 1;
    cfg_NodeCount = 1;
    cfg_GlobalControl.nvhead_addr = 0;
    cfg_NodeList[0].nvhead_addr = kConfigBase;
}

void listPartitions(const multinode_nvhead& global)
{
    emptyList();
    cfg_IsSingleNode = 0;
    cfg_NodeCount = global.start.partition_count;
    cfg_GlobalControl.nvhead_addr = kConfigBase;

    int filled = 0;
    for (const PartitionSlot& slot : global.partitions) {
        if (!slot.node_anchor || filled == kMaxPartitions)
            continue;
        // A wild anchor costs its partition the header, but not the others their numbers.
        cfg_node_entry& entry = cfg_NodeList[filled++];
        entry.nvhead_addr = toAddress(configRecord<nvhead>(slot.node_anchor.address()));
        entry.System_Node_id = filled;
    }
}

void limitPartitionCount(HeaderStart& global)
{
    if (global.partition_count > kMaxPartitions) {
        global.partition_count = kMaxPartitions;
        global.cfg_flags |= kPartitionsDropped;
    }
}

} // namespace korva
