/// "qr": how the system heap and the non-volatile heap are used.
#include "foundation/config/config_memory.h"
#include "foundation/config/system_pointers.h"
#include "foundation/memory/nv_heap.h"
#include "foundation/system/command_switches.h"
#include "monitor/frame.h"
#include "os/io.h"
#include "os/show.h"
#include "shell/commands/handlers.h"

#include <optional>
#include <string_view>

namespace korva {
namespace {

/// The system heap's detail levels, one of which may stand right behind the switch's letter.
constexpr std::string_view kHeapLevels = "012";
constexpr char kUsualHeapLevel = '1';
constexpr std::size_t kLevelAt = std::string_view("/v").size();

/// The level that a "/v" word asks for; nothing when the word runs on past it.
std::optional<char> heapLevel(std::string_view word)
{
    if (word.size() == kLevelAt)
        return kUsualHeapLevel;
    if (word.size() == kLevelAt + 1 && kHeapLevels.find(word[kLevelAt]) != std::string_view::npos)
        return word[kLevelAt];
    return std::nullopt;
}

CommandStatus showSystemHeap(char level)
{
    os::memShow(level - kHeapLevels.front());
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
    if (J685_Get_Switch(arguments[1]) == 'V')
        if (const auto level = heapLevel(arguments[1]))
            return showSystemHeap(*level);
    return isSwitch(arguments[1], 'N') ? showNonVolatileHeap() : kInvalidSwitch;
}

} // namespace korva
