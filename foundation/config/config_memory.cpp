#include "foundation/config/config_memory.h"

#include "foundation/config/partitions.h"
#include "foundation/executive/partition.h"
#include "foundation/memory/nv_heap.h"
#include "foundation/support/text.h"

#include <algorithm>

namespace korva {

nvhead* partitionHeader(int partition)
{
    const bool listed = partition >= 0 && partition < kMaxPartitions;
    return listed ? configRecord<nvhead>(cfg_NodeList[partition].nvhead_addr) : nullptr;
}

int ownPartition()
{
    return std::clamp(nodeId_p(), 0, kMaxPartitions - 1);
}

nvhead* ownHeader()
{
    return partitionHeader(ownPartition());
}

multinode_nvhead* globalHeader()
{
    return configRecord<multinode_nvhead>(cfg_GlobalControl.nvhead_addr);
}

bool isUsed(const HeaderStart& header)
{
    return fieldText(header.userflag) == NVRAMUsedStr;
}

bool isHeapStart(std::uint32_t address)
{
    return address >= kConfigBase + sizeof(nvhead) && address <= kNvHeapEnd - sizeof(nvblock);
}

} // namespace korva
