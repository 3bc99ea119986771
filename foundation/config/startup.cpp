#include "foundation/config/startup.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/partition_list.h"
#include "foundation/config/partitions.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tree.h"
#include "foundation/executive/directory.h"
#include "foundation/memory/segments.h"
#include "foundation/support/text.h"
#include "foundation/time/clock.h"
#include "os/io.h"

#include <utility>

namespace korva {

namespace {

constexpr int kFirstPlausibleYear = 2012;
constexpr int kLastPlausibleYear = 2037;

bool typeIsSet()
{
    const ConfigType type = baseHeader().cfg_type;
    return type == ConfigType::singlePartition || type == ConfigType::multiPartition;
}

template <typename Header>
void clearTrailer(Header* header)
{
    if (header && header->end.nvram_trailer != 0) {
        header->end.nvram_trailer = 0;
        renewHeaderCrc(*header);
    }
}

} // namespace

void cfg_CheckConfigType()
{
    if (baseHeader().cfg_type == ConfigType::multiPartition) {
        os::puts("Multi-Partition KORVA configuration detected\r");
        auto& global = *fromAddress<multinode_nvhead>(kConfigBase);
        changeHeader(global, [](multinode_nvhead& header) {
            limitPartitionCount(header.start);
            header.start.cfg_flags &= ~kClearedAtStart;
        });
        listPartitions(global);
        return;
    }

    if (typeIsSet()) {
        os::puts("Non-partitioned KORVA configuration detected\r");
        changeHeader(*fromAddress<nvhead>(kConfigBase),
                     [](nvhead& header) { header.start.cfg_flags &= ~kClearedAtStart; });
    } else {
        os::puts("Configuration type not set: Assuming non-partitioned KORVA configuration\r");
        baseHeader().cfg_type = ConfigType::singlePartition;
    }
    listSinglePartition();
}

void cfg_ClearNvramTrailer()
{
    for (int partition = 0; partition < cfg_NodeCount; ++partition)
        clearTrailer(partitionHeader(partition));
    clearTrailer(globalHeader());

    for (TID* root : treeRoots())
        walkTree(root, TreeOrder::parentFirst, forgetEarlierRun);
}

void cfg_InitMultiNode()
{
    if (global_kerndir_ptr)
        free_seg(std::exchange(global_kerndir_ptr, nullptr));
    if (cfg_IsSingleNode)
        return;
    global_kerndir_ptr = createKernelDirectory(local_sys_state);
    if (!global_kerndir_ptr)
        os::puts("cfg_InitMultiNode: Could not allocate memory for 'global_kerndir_ptr'\r");
}

void cfg_CheckTheTime()
{
    const int year = currentMoment().date.year;
    if (year >= kFirstPlausibleYear && year <= kLastPlausibleYear)
        return;
    // Blank memory has no time stamp.
    const HeaderStart& header = baseHeader();
    if (header.curr_date.valid() && header.curr_time.valid())
        _set_t(header.curr_date, header.curr_time, 0);
}

int cfg_TestUserflag()
{
    return typeIsSet() && isUsed(baseHeader());
}

int cfg_TestForDefaultedConfig()
{
    return typeIsSet() && fieldText(baseHeader().cfg_name) == NVRAMDefaultedStr;
}

std::uint32_t cfg_GetConfigSize()
{
    const std::uint32_t end = baseHeader().nvram_free;
    return isHeapStart(end) ? end - kConfigBase : 0;
}

} // namespace korva
