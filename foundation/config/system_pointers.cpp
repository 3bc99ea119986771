#include "foundation/config/system_pointers.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/executive/directory.h"
#include "foundation/support/guards.h"
#include "foundation/upcalls.h"
#include "os/io.h"

#include <cstring>
#include <optional>

namespace korva {

namespace {

/// Nothing for an id that the function does not serve.
using Answer = std::optional<std::uint32_t>;

/// Long enough for the error line to be seen.
constexpr int kComplaintTicks = 2000;

int pauseAfterComplaint()
{
    os::taskDelay(kComplaintTicks);
    return -1;
}

/// The header that speaks for the whole controller: the global one, or that of the only partition.
template <typename Action>
bool withMainHeader(Action action)
{
    if (multinode_nvhead* global = globalHeader())
        action(*global);
    else if (nvhead* own = ownHeader())
        action(*own);
    else
        return false;
    return true;
}

template <typename Read>
std::uint32_t fromMainHeader(Read read)
{
    std::uint32_t answer = 0;
    withMainHeader([&](auto& header) { answer = read(header); });
    return answer;
}

Answer mainHeaderPointer(int id)
{
    switch (id) {
    case kSysNvramFree:
    case kSysGlobalNvramFree:
        return fromMainHeader([](auto& header) { return header.start.nvram_free; });
    case kSysErrorLog:
        return fromMainHeader([](auto& header) { return header.start.sys_stat_anchor; });
    case kSysConfigVersionAddress:
        return fromMainHeader([](auto& header) { return toAddress(&header.end.config_version); });
    case kSysStaticCrcAddress:
        return fromMainHeader([](auto& header) { return toAddress(&header.end.static_crc); });
    case kSysCreateDateAddress:
        return fromMainHeader([](auto& header) { return toAddress(&header.start.create_date); });
    case kSysCreateTimeAddress:
        return fromMainHeader([](auto& header) { return toAddress(&header.start.create_time); });
    case kSysTrailer:
        if (const multinode_nvhead* global = globalHeader())
            return toAddress(&global->end.nvram_trailer);
        return fromMainHeader([](auto& header) { return header.end.nvram_trailer; });
    default:
        return std::nullopt;
    }
}

Answer headerPointer(int id)
{
    const nvhead* own = ownHeader();
    const multinode_nvhead* global = globalHeader();
    switch (id) {
    case kSysTableRoot:
        return own ? own->start.dbase_anchor.address() : 0;
    case kSysNvramBase:
        return own ? own->start.nvram_base.value() : 0;
    case kSysNvramSizeAddress:
        return own ? toAddress(&own->start.nvram_size) : 0;
    case kSysGlobalTableRoot:
        return global ? global->start.dbase_anchor.address() : 0;
    case kSysGlobalMemoryBase:
        return global ? global->start.eprom_base.value() : 0;
    case kSysGlobalNvramSizeAddress:
        return global ? toAddress(&global->start.nvram_size) : 0;
    default:
        return std::nullopt;
    }
}

std::uint32_t nodeIdAddress()
{
    const int partition = ownPartition();
    const std::uint32_t& id = cfg_NodeList[partition].System_Node_id;
    if (!cfg_IsSingleNode && id != partition + 1U)
        os::printf("\r\n*****\r\nERROR: Invalid 'System_Node_id' (%d) for partition #%d", id, partition + 1);
    return toAddress(&id);
}

Answer listPointer(int id)
{
    switch (id) {
    case kSysStateAddress:
        return toAddress(&systemState());
    case kSysNodeIdAddress:
        return nodeIdAddress();
    case kSysNodeCountAddress:
        return toAddress(&cfg_NodeCount);
    case kSysWinBlocks:
        return cfg_NodeList[ownPartition()].win_blocks;
    default:
        return std::nullopt;
    }
}

Answer crossPartitionPointer(int id)
{
    const auto perPartition = [id](SystemPointer first) { return id >= first && id < first + kMaxPartitions; };
    if (perPartition(kSysPartitionHeader))
        return cfg_NodeList[id - kSysPartitionHeader].nvhead_addr;
    if (perPartition(kSysPartitionTableRoot)) {
        const nvhead* header = partitionHeader(id - kSysPartitionTableRoot);
        return header ? header->start.dbase_anchor.address() : 0;
    }
    if (perPartition(kSysPartitionNvramFree))
        return globalHeader() ? globalHeader()->start.nvram_free.value() : 0;

    const kerndir* directory = global_kerndir_ptr;
    switch (id) {
    case kSysDirectoryLock:
        return directory ? directory->lockAnchor.address() : 0;
    case kSysProcessDirectory:
        return directory ? directory->processAnchor.address() : 0;
    case kSysExchangeDirectory:
        return directory ? directory->exchangeAnchor.address() : 0;
    default:
        return std::nullopt;
    }
}

Answer pointerOf(int id)
{
    for (const auto group : {listPointer, headerPointer, mainHeaderPointer})
        if (const Answer answer = group(id))
            return answer;
    const Answer answer = crossPartitionPointer(id);
    return answer && !global_nvhead_valid ? 0 : answer;
}

template <typename Change>
int changeMainHeader(Change change)
{
    const PreemptionOff consistent;
    return withMainHeader([&](auto& header) { changeHeader(header, change); }) ? 0 : -1;
}

int setTrailer(std::uint32_t value)
{
    const PreemptionOff consistent;
    const bool written = withMainHeader([value](auto& header) {
        header.end.nvram_trailer = value;
        renewHeaderCrc(header);
    });
    return written ? 0 : -1;
}

} // namespace

int g_sysptr(int id, std::uint32_t* answer)
{
    const Answer found = pointerOf(id);
    if (!found) {
        kprintf("\r\n****\r\nERROR: g_sysptr: unsupported id=%d\r\n", id);
        return pauseAfterComplaint();
    }
    *answer = *found;
    const bool zeroIsFailure = id == kSysTrailer || id == kSysGlobalNvramSizeAddress;
    return zeroIsFailure && *found == 0 ? -1 : 0;
}

int s_sysptr(int id, std::uint32_t value)
{
    switch (id) {
    case kSysErrorLog:
        return changeMainHeader([value](auto& header) { header.start.sys_stat_anchor = value; });
    case kSysGlobalTableRoot:
        if (!globalHeader())
            return -1;
        return changeMainHeader([value](auto& header) { header.start.dbase_anchor = Ptr32<TID>::at(value); });
    case kSysStateAddress:
        systemState() = value;
        return 0;
    case kSysNodeIdAddress:
        cfg_NodeList[ownPartition()].System_Node_id = value;
        return 0;
    case kSysWinBlocks:
        cfg_NodeList[ownPartition()].win_blocks = value;
        return 0;
    case kSysTrailer:
    case kSysTrailerAlias:
        return setTrailer(value);
    default:
        os::printf("\r\n****\r\nERROR: s_sysptr: unsupported id=%d val=0x%x\r\n", id, value);
        return pauseAfterComplaint();
    }
}

bool switchToServiceMode()
{
    const std::uint32_t stateWord = systemPointer(kSysStateAddress);
    if (stateWord != 0)
        *fromAddress<std::uint32_t>(stateWord) |= kStateServiceMode;
    return stateWord != 0;
}

int memcpy_chk(void* destination, const void* source, std::uint32_t length)
{
    if (length != 0)
        std::memmove(destination, source, length);
    return 0;
}

} // namespace korva
