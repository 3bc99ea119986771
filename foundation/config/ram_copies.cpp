#include "foundation/config/ram_copies.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/config/startup.h"
#include "foundation/config/system_pointers.h"
#include "foundation/database/checksums.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tree.h"
#include "foundation/memory/heap.h"
#include "foundation/support/text.h"
#include "foundation/upcalls.h"
#include "os/io.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace korva {

namespace {

/// By partition field. Kept apart from the headers, which a load may overwrite while a copy is in use.
std::array<std::uint32_t, kGlobalPartition + 1> copySizes;

cfg_node_entry* entryOf(int partition)
{
    if (partition == kGlobalPartition)
        return &cfg_GlobalControl;
    return partition < kMaxPartitions ? &cfg_NodeList[partition] : nullptr;
}

/// 0 when there is no configuration to copy.
std::uint32_t configuredSize(const HeaderStart* header)
{
    if (!header || !isUsed(*header) || !isHeapStart(header->nvram_free) || header->nvram_free < toAddress(header))
        return 0;
    return header->nvram_free - toAddress(header);
}

bool makeCopy(int partition, std::uint32_t size)
{
    void* copy = korva::malloc(size);
    if (!copy)
        return false;
    cfg_node_entry& entry = *entryOf(partition);
    std::memcpy(copy, fromAddress<void>(entry.nvhead_addr), size);
    entry.ram_copy = toAddress(copy);
    entry.ram_offset = entry.nvhead_addr - entry.ram_copy;
    copySizes[partition] = size;
    return true;
}

bool copyGlobalArea()
{
    const std::uint32_t size = cfg_TestUserflag() ? configuredSize(&baseHeader()) : 0;
    if (size == 0) {
        os::puts("Main Configuration is not valid: will NOT copy to SRAM");
        return false;
    }
    if (!makeCopy(kGlobalPartition, size)) {
        os::puts("Could not allocate SRAM for Main Configuration: will NOT copy to SRAM");
        return false;
    }
    return true;
}

std::string firstWord(std::string_view line)
{
    const std::string_view words = trim(line);
    return {words.begin(), std::ranges::find_if(words, isInvisible)};
}

void keepInNvram(const std::string& name)
{
    TID* tid = tidAt(systemPointer(kSysTableRoot));
    if (table_search(name.c_str(), &tid) != 0)
        return;
    if (cfg_TranslateAddress(tid->control, tid->db_addr.address()) == tid->db_addr.address())
        return;
    tid->control |= USE_DATA_IN_NVRAM;
    renewChecksums(*tid);
}

} // namespace

void cfg_CopyConfigToSRAM()
{
    if (!cfg_IsSingleNode && !copyGlobalArea())
        return;
    for (int partition = 0; partition < cfg_NodeCount; ++partition) {
        if (const std::uint32_t size = configuredSize(configRecord<HeaderStart>(cfg_NodeList[partition].nvhead_addr)))
            makeCopy(partition, size);
        else
            os::printf("Partition %d: Configuration is not valid: will NOT copy to SRAM\n", partition);
    }
}

void cfg_ConfigStayInNvram()
{
    constexpr std::size_t kShortestLine = 3;
    const std::uint8_t* start = nullptr;
    std::uint32_t size = 0;
    if (korvaTextTableInfoGet("ConfigInNvramTable", &start, &size) != 0)
        return;

    for (std::string_view rest(reinterpret_cast<const char*>(start), size); !rest.empty();) {
        const std::string_view line = rest.substr(0, rest.find_first_of("\r\n"));
        rest.remove_prefix(std::min(line.size() + 1, rest.size()));
        if (line.size() >= kShortestLine && line.front() != '#')
            keepInNvram(firstWord(line));
    }
}

std::uint32_t translateRange(std::uint16_t control, std::uint32_t address, std::uint32_t length)
{
    const int partition = partitionOf(control);
    const cfg_node_entry* entry = entryOf(partition);
    if (!entry || entry->ram_copy == 0 || address < entry->nvhead_addr)
        return address;
    const std::uint64_t end = std::uint64_t{address - entry->nvhead_addr} + length;
    return end <= copySizes[partition] ? address - entry->ram_offset : address;
}

std::uint32_t cfg_TranslateAddress(std::uint16_t control, std::uint32_t address)
{
    return translateRange(control, address, 0);
}

void dropRamCopies()
{
    // The memory stays allocated until the restart: the protected processes run on, and point into it.
    const auto drop = [](cfg_node_entry& entry) { entry.ram_copy = entry.ram_offset = 0; };
    std::ranges::for_each(cfg_NodeList, drop);
    drop(cfg_GlobalControl);
}

} // namespace korva
