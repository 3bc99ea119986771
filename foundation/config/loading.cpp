#include "foundation/config/loading.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/image_check.h"
#include "foundation/config/partition_list.h"
#include "foundation/config/partitions.h"
#include "foundation/config/system_pointers.h"
#include "foundation/database/checksums.h"
#include "foundation/memory/nv_heap.h"
#include "foundation/support/text.h"
#include "foundation/time/clock.h"
#include "os/io.h"

#include <algorithm>

namespace korva {

namespace {

// The board's memories, as the default configuration describes them.
constexpr std::uint32_t kEpromBase = 0x60000000;
constexpr std::uint32_t kEpromSize = 0x10000000;
constexpr std::uint32_t kRamSize = start_up_heap::kControllerRam;
constexpr std::uint32_t kDefaultHeapStart = (kConfigBase + sizeof(nvhead) + 3) & ~3U;

template <typename Header>
void recordType(Header& header, ConfigType type)
{
    header.start.cfg_type = type;
    get_t(&header.start.curr_date, &header.start.curr_time, nullptr);
    renewHeaderCrc(header);
}

void recordSinglePartition()
{
    os::puts("Found non-partitioned KORVA configuration");
    recordType(*fromAddress<nvhead>(kConfigBase), ConfigType::singlePartition);
    listSinglePartition();
}

void recordPartitions()
{
    auto& global = *fromAddress<multinode_nvhead>(kConfigBase);
    const int count = std::ranges::count_if(global.partitions, [](auto& slot) { return slot.node_anchor != nullptr; });
    os::printf("Found Multi-Partition KORVA configuration: %d partition%s\n", count, count == 1 ? "" : "s");
    if (count > kMaxPartitions)
        os::printf("WARNING: Partition count (%d) exceeds allowed limit (%d).\nExtra partitions will be ignored\n",
                   count, kMaxPartitions);

    global.start.partition_count = count;
    limitPartitionCount(global.start);
    recordType(global, ConfigType::multiPartition);
    listPartitions(global);
}

} // namespace

int cfg_SetConfigType()
{
    const std::span memory(fromAddress<const std::uint8_t>(kConfigBase), kConfigEnd - kConfigBase);
    if (checkConfigImage(memory, ImageKind::built) != ImageFault::none)
        return -1;
    return cfg_SetConfigToType(number(*imageType(memory, ImageKind::built)));
}

int cfg_SetConfigToType(int type)
{
    if (type == number(ConfigType::singlePartition))
        recordSinglePartition();
    else if (type == number(ConfigType::multiPartition))
        recordPartitions();
    else
        return -1;
    return 0;
}

int cfg_SetConfigAsType()
{
    return cfg_SetConfigToType(number(baseHeader().cfg_type));
}

void cfg_ResetNvramBlock()
{
    formatNvHeap(baseHeader().nvram_free);
    s_sysptr(kSysErrorLog, 0);
}

int cfg_GenerateTableCSum(int verbose)
{
    return J581_GenerateTableCSum(verbose) == 1 ? 0 : -1;
}

void cfg_CreateDefaultConfiguration()
{
    os::puts("Building a default non-partitioned KORVA configuration ...");
    listSinglePartition();

    nvhead& header = *fromAddress<nvhead>(kConfigBase);
    header = {};
    HeaderStart& start = header.start;
    setPaddedText(start.userflag, NVRAMUsedStr);
    setText(start.cfg_name, NVRAMDefaultedStr);
    start.eprom_base = kEpromBase;
    start.eprom_size = kEpromSize;
    start.nvram_base = kConfigBase;
    start.nvram_size = kConfigEnd - kConfigBase;
    start.ram_size = kRamSize;
    start.nvram_free = kDefaultHeapStart;
    recordType(header, ConfigType::singlePartition);
    start.create_date = start.curr_date;
    start.create_time = start.curr_time;
    renewHeaderCrc(header);

    cfg_ResetNvramBlock();
    systemState() |= kStateServiceMode;
}

} // namespace korva
