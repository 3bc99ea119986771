#include "korva8360/baud_table.h"

#include "foundation/support/big_endian.h"
#include "korva8360/flash_regions.h"
#include "korva8360/version_probes.h"
#include "os/io.h"
#include "os/memory.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace korva {
namespace {

constexpr int kDefaultRate = 9600;
constexpr std::uint32_t kErasedWord = 0xFFFFFFFF;

/// One slot of the log. The last filled slot is the current rate.
struct BraxBaudRate {
    be32 baudRate1;
    be32 baudRate2;

    [[nodiscard]] bool erased() const { return baudRate1 == kErasedWord && baudRate2 == kErasedWord; }
    [[nodiscard]] bool damaged() const { return baudRate1 != baudRate2; }
};
static_assert(sizeof(BraxBaudRate) == 8);

struct VersionRate {
    std::string_view version;
    int rate;
};

constexpr VersionRate braxVerBaudRates[] = {
    {"1.0.624-2209", 19200},
    {"1.0.630-2238", 19200},
    {"1.0.630-2238-009600", 9600},
    {"1.0.631-0002", 9600},
};

using Slots = std::span<const BraxBaudRate>;

Slots allSlots()
{
    const FLASHREGIONPARMS& region = parametersOf(FlashRegion::baudTable);
    const auto* first = reinterpret_cast<const BraxBaudRate*>(os::readableMemory(region.base, region.flashSize));
    return {first, first ? region.flashSize / sizeof(BraxBaudRate) : 0};
}

Slots filledSlots()
{
    const Slots slots = allSlots();
    return {slots.begin(), std::ranges::find_if(slots, &BraxBaudRate::erased)};
}

bool isDamaged(Slots filled)
{
    return std::ranges::any_of(filled, &BraxBaudRate::damaged);
}

int eraseTable()
{
    const os::F2xGroup* group = hspSetGid(FlashRegion::baudTable);
    if (!group) {
        os::puts("\r\n** ERROR getting BRAX FLASH region GID**\r");
        return os::kError;
    }
    if (const int status = os::f2xGroupErase(group); status != os::kOk) {
        os::printf("\r\n** BRAX FLASH ERASE ERROR (#%d)**\r\n", status);
        return os::kError;
    }
    os::puts("BRAX Baud Table reinitialized - done");
    return os::kOk;
}

int writeSlot(std::size_t index, int rate)
{
    const os::F2xGroup* group = hspSetGid(FlashRegion::baudTable);
    if (!group) {
        os::puts("\r\n** ERROR getting FLASH region GID**\r");
        return os::kError;
    }
    // One word after the other, so that a power cut leaves a slot that shows its damage.
    const be32 word = rate;
    const auto offset = static_cast<std::uint32_t>(index * sizeof(BraxBaudRate));
    int status = os::f2xGroupSet(group, offset, &word, sizeof word);
    if (status == os::kOk)
        status = os::f2xGroupSet(group, offset + offsetof(BraxBaudRate, baudRate2), &word, sizeof word);
    if (status == os::kOk)
        os::printf("Baud Rate set (%dBaud) - No errors\n", rate);
    return reportProgramming(status);
}

int rateOfInstalledVersion()
{
    const char* version = korvFindBraxVersion();
    const auto* row = std::ranges::find(braxVerBaudRates, version ? version : "", &VersionRate::version);
    return row != std::end(braxVerBaudRates) ? row->rate : kDefaultRate;
}

} // namespace

int korvaGetBraxBaudRate(int* rate)
{
    const Slots filled = filledSlots();
    *rate = kDefaultRate;
    if (isDamaged(filled))
        eraseTable();
    else if (!filled.empty())
        *rate = static_cast<int>(filled.back().baudRate1);
    return os::kOk;
}

int aeGetBraxBaudRate(int* rate)
{
    if (!filledSlots().empty())
        return korvaGetBraxBaudRate(rate);
    *rate = rateOfInstalledVersion();
    return os::kOk;
}

int korvaSetBraxBaudRate(int rate)
{
    if (rate == kEraseBaudTable)
        return eraseTable();

    // No reader gets past a damaged slot, so a rate appended behind one would be lost.
    const Slots filled = filledSlots();
    const Slots all = allSlots();
    if (all.empty() || !all.back().erased() || isDamaged(filled))
        return eraseTable() == os::kOk ? writeSlot(0, rate) : os::kError;
    return writeSlot(filled.size(), rate);
}

int aeSetBraxBaudRate(int rate)
{
    return korvaSetBraxBaudRate(rate);
}

} // namespace korva
