/// "qr": how the system heap and the non-volatile heap are used.
#include "foundation/config/config_memory.h"
#include "foundation/config/system_pointers.h"
#include "foundation/memory/nv_heap.h"
#include "foundation/system/command_switches.h"
#include "monitor/frame.h"
#include "os/io.h"
#include "os/show.h"
#include "shell/commands/handlers.h"

namespace korva {
namespace {

CommandStatus showSystemHeap(char level)
{
    os::memShow(level >= '0' && level <= '2' ? level - '0' : 1);
    return kSuccess;
}

CommandStatus showNonVolatileHeap()
{
    const auto* header = configRecord<HeaderStart>(systemPointer(kSysNvramBase));
    if (!header || !isUsed(*header)) {
        const std::uint32_t flag = header ? reinterpret_cast<const be32*>(header->userflag)->value() : 0;
        os::printf("ERROR: Invalid NVRAM 'USED' flag ($%08x)\n", flag);
        return kSuccess;
    }
    if (!firstNvBlock())
        return kCommandError;

    std::uint32_t freeBytes = 0;
    std::uint32_t freeBlocks = 0;
    std::uint32_t usedBytes = 0;
    for (const nvblock* block = firstNvBlock(); block; block = nextNvBlock(*block)) {
        const std::uint32_t size = block->size;
        const bool used = block->in_use != 0;
        os::printf("Address = %8X  Size = %4X (%4u.) %s\n", toAddress(block), size, size, used ? "Used" : "Free");
        (used ? usedBytes : freeBytes) += size;
        freeBlocks += used ? 0 : 1;
    }
    os::printf("\nFree memory:%u bytes in %u blocks. Used memory:%u\n", freeBytes, freeBlocks, usedBytes);
    return kSuccess;
}

} // namespace

CommandStatus qrCommandFunc(Arguments arguments)
{
    if (arguments.size() != 2)
        return kCommandError;
    // The system heap's detail level may stand right behind its letter.
    constexpr std::size_t kLevelAt = std::string_view("/v").size();
    const std::string_view word = arguments[1];
    if (J685_Get_Switch(arguments[1]) == 'V' && word.size() <= kLevelAt + 1)
        return showSystemHeap(word.size() > kLevelAt ? word[kLevelAt] : '\0');
    return isSwitch(arguments[1], 'N') ? showNonVolatileHeap() : kInvalidSwitch;
}

} // namespace korva
