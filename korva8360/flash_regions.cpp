/*
 * Erases or programs one of the flash regions outside the file volumes. A letter selects the
 * region, hspSetGid supplies its flash group, and the path decides between erasing and
 * programming. An image is read completely and checked for size before the flash is touched.
 * Created groups are cached for later calls, and the library's status travels back to the caller
 * unchanged.
 */
#include "korva8360/flash_regions.h"

#include "foundation/support/address.h"
#include "foundation/support/file.h"

#include <array>
#include <optional>

namespace korva {
namespace {

constexpr int kEraseErrorPauseTicks = 10;

// One slot for each row of FlashRegionParms, indexed by FlashRegion. A slot stays null until its
// group has been created, so a failed creation is tried again on the next call.
std::array<const os::F2xGroup*, std::size(FlashRegionParms)> createdGroups;

std::optional<FlashRegion> regionOfLetter(char letter)
{
    // The baud table has no letter, so it can be reached through hspSetGid but not through the
    // commands that take one.
    switch (letter) {
    case 'b':
        return FlashRegion::bootrom;
    case 'e':
        return FlashRegion::eri;
    case 'j':
        return FlashRegion::brax;
    default:
        return std::nullopt;
    }
}

struct Image {
    Buffer buffer;
    std::uint32_t length;
};

std::optional<Image> readImage(const FLASHREGIONPARMS& region, const char* path)
{
    const File file = File::forReading(path);
    if (!file) {
        os::printf("HSP: cannot open '%s'\n", path);
        return std::nullopt;
    }
    // The spare byte shows that a file is too large.
    Buffer buffer(region.flashSize + 1);
    if (!buffer) {
        os::printf("HSP: out of memory");
        return std::nullopt;
    }
    const int length = os::read(file.fd(), buffer.data(), buffer.size());
    if (length < 0) {
        os::printf("HSP: error reading '%s': errno:%s\n", path, os::strerror(os::errnoGet()));
        return std::nullopt;
    }
    // Negative lengths have returned by now, so the cast is exact. For BRAX a file of 0xE0000
    // bytes passes, while a larger one fills the spare byte, gives 0xE0001 and is refused.
    if (static_cast<std::uint32_t>(length) > region.flashSize) {
        os::printf("HSP: '%s' is too large\n", path);
        return std::nullopt;
    }
    return Image{std::move(buffer), static_cast<std::uint32_t>(length)};
}

int korvaFlashSet(const FLASHREGIONPARMS& region, const os::F2xGroup* group, const char* path)
{
    const auto image = readImage(region, path);
    if (!image)
        return os::kError;

    os::printf("Programming %s flash @" KORVA_POINTER " (%u bytes)... ", region.name, region.base, image->length);
    // Writes from offset 0 of the group and only as many bytes as the file had, not the whole
    // region.
    const int status = os::f2xGroupSet(group, 0, image->buffer.data(), image->length);
    if (status == os::kOk)
        os::puts("done");
    return reportProgramming(status);
}

} // namespace

os::F2xRegion* fx2GetFirstRid(const os::F2xGroup* group)
{
    return group->firstRegion;
}

const os::F2xGroup* hspSetGid(FlashRegion region)
{
    // The boot ROM uses the group that the system already has, which is why its table row needs no
    // geometry.
    if (region == FlashRegion::bootrom)
        return os::sysBootromGid;
    // A reference into the cache, so the assignment further down also stores the new group for
    // later calls.
    const os::F2xGroup*& group = createdGroups[number(region)];
    if (group)
        return group;

    const FLASHREGIONPARMS& row = parametersOf(region);
    // BRAX and the baud table start at 0xFFF00000 and 0xFFFE0000, above the boot ROM image that
    // ends at 0xFFEE0000, and are created from the boot ROM's group; ERI is created from the other
    // one.
    const os::F2xGroup* device = region == FlashRegion::eri ? os::sysFlashGid : os::sysBootromGid;
    os::F2xRegion* created = os::f2xRegionCreate(fx2GetFirstRid(device), row.base, row.geometry);
    if (!created) {
        os::printf("Error: cannot create FLASH (%s) Region\n", row.name);
        return nullptr;
    }
    group = os::f2xGroupCreate(created);
    if (!group)
        os::printf("Error: cannot create FLASH (%s) Group\n", row.name);
    return group;
}

int korhsp(char letter, const char* path)
{
    const auto region = regionOfLetter(letter);
    // An unknown letter ends in an error without a message, while a group that could not be
    // created has already printed its own.
    const os::F2xGroup* group = region ? hspSetGid(*region) : nullptr;
    if (!region || !group)
        return os::kError;
    const FLASHREGIONPARMS& row = parametersOf(*region);
    return path ? korvaFlashSet(row, group, path) : korvaFlashErase(row.name, group, row.base, nullptr);
}

int ae_korhsp(char letter, const char* path)
{
    return korhsp(letter, path);
}

bool fitsFlashRegion(char letter, const char* path)
{
    const auto region = regionOfLetter(letter);
    // Runs the same loading step as korhsp and drops the image, so the answer covers opening,
    // memory, reading and size, but not the content.
    return region && readImage(parametersOf(*region), path);
}

int korvaFlashErase(const char* name, const os::F2xGroup* group, std::uint32_t base, os::F2xEraseCallback progress)
{
    if (name)
        os::printf("Erasing %s flash @" KORVA_POINTER " ... ", name, base);
    // The callback is a global of the flash library. It is set for this erase alone and cleared at
    // once, so that a later erase does not call into a caller that has finished.
    os::f2xRegionEraseCallBack = progress;
    const int status = os::f2xGroupErase(group);
    os::f2xRegionEraseCallBack = nullptr;

    // A failure is printed even when a null name asked for quiet.
    if (status != os::kOk) {
        os::printf("\r\n** FLASH ERASE ERROR (#%d)**\r\n", status);
        os::taskDelay(kEraseErrorPauseTicks);
    } else if (name) {
        os::puts("done");
    }
    return status;
}

int aeFlashErase(const char* name, const os::F2xGroup* group, std::uint32_t base, os::F2xEraseCallback progress)
{
    return korvaFlashErase(name, group, base, progress);
}

int reportProgramming(int status)
{
    if (status != os::kOk)
        os::printf("\r\n** PROGRAMMING ERROR (#%d)**\r\n", status);
    return status;
}

} // namespace korva
