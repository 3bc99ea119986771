/*
 * Backs two flash devices with 8 MiB state files and offers group calls that erase and program
 * them. powerOnFlash has to run first, since until then flashFrom finds no bytes and those calls
 * report a device error. A group leads to its first region, and the region's drive number decides
 * the path: one whose volume exists is erased by reformatting that volume, any other by
 * overwriting mapped bytes. Changes to the bytes go through host::changeBytes, so a simulated
 * power cut can leave them half done.
 */
#include "platform/host/storage/flash.h"

#include "os/flash.h"
#include "platform/host/board/settings.h"
#include "platform/host/kernel/address_space.h"
#include "platform/host/kernel/scheduler.h"
#include "platform/host/storage/power.h"
#include "platform/host/storage/state_file.h"
#include "platform/host/storage/volumes.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace host {
namespace {

constexpr std::uint8_t kErased = 0xFF;
constexpr std::uint32_t kImageAreaSize = 8 * 1024 * 1024;
constexpr std::uint32_t kBootromSize = 0x6E0000;
constexpr std::uint32_t kBootBlockSize = 64 * 1024;
// Works out as 0xCF000000 - 0x7000000 = 0xC8000000, so the volume's media ends exactly where the
// image area of the same device begins.
constexpr std::uint32_t kFirmwareFlashStart = kRecoveryFlashStart - kFirmwareMediaSize;
constexpr std::uint32_t kUserFlashStart = 0xC0000000;
constexpr int kNoDrive = -1;

/// The part of a device that holds images. The part that carries a volume is that volume's directory.
struct ImageArea {
    const char* file;
    std::uint32_t start;
    std::span<std::uint8_t> bytes;
};

ImageArea bootFlash{"boot-flash.bin", kBootFlashStart};
ImageArea mainFlash{"main-flash.bin", kRecoveryFlashStart};

} // namespace

void powerOnFlash()
{
    for (ImageArea* area : {&bootFlash, &mainFlash}) {
        area->bytes = mapStateFile(area->file, kImageAreaSize, kErased);
        addWindow(area->start, area->bytes, Access::readOnly);
    }
}

std::span<std::uint8_t> flashFrom(std::uint32_t address)
{
    for (const ImageArea* area : {&bootFlash, &mainFlash}) {
        // The subtraction is unsigned, so an address below the start wraps to a huge offset and
        // fails the same test as one past the end. For 0xFFF00000 in the boot flash the offset is
        // 0x700000, which leaves 1 MiB to return. An unmapped area has size 0 and matches nothing.
        if (address - area->start < area->bytes.size())
            return area->bytes.subspan(address - area->start);
    }
    return {};
}

} // namespace host

namespace os {

struct F2xRegion {
    const host::ImageArea* device; ///< Null for a device without images.
    std::uint32_t base;
    std::uint32_t size;
    std::uint32_t blockSize;
    int drive; ///< Of the volume that it carries.
};

namespace {

F2xRegion bootromRegion{&host::bootFlash, host::kBootFlashStart, host::kBootromSize, host::kBootBlockSize,
                        host::kNoDrive};
F2xRegion firmwareRegion{&host::mainFlash, host::kFirmwareFlashStart, host::kFirmwareMediaSize, host::kVolumeBlockSize,
                         host::kFirmwareDrive};
F2xRegion userRegion{nullptr, host::kUserFlashStart, host::kUserMediaSize, host::kVolumeBlockSize, host::kUserDrive};

F2xGroup bootromGroup{&bootromRegion};
F2xGroup firmwareGroup{&firmwareRegion};
F2xGroup userGroup{&userRegion};

void report(const F2xRegion& region, F2xEraseEvent event, std::uint32_t offset = 0)
{
    if (f2xRegionEraseCallBack)
        f2xRegionEraseCallBack(event, offset, region.blockSize, region.size);
}

// Returns false when the region has neither a volume nor mapped bytes. That happens to the
// firmware and user regions when the board has no directory, because their bases lie outside both
// image areas.
[[nodiscard]] bool erase(const F2xRegion& region)
{
    if (host::Volume* volume = host::volumeOfDrive(region.drive)) {
        // Dismounting comes first because reformat leaves the mounted flag as it was; the volume
        // stays unmounted afterwards.
        volume->dismount();
        volume->reformat(host::Format::erased, host::Format::erased);
        return true;
    }
    const auto bytes = host::flashFrom(region.base);
    // No bounds check is needed here: the boot ROM region fits its image area, and f2xRegionCreate
    // refuses a region that would not.
    if (!bytes.empty())
        host::changeBytes(region.size, [&](std::size_t length) { std::memset(bytes.data(), host::kErased, length); });
    return !bytes.empty();
}

} // namespace

F2xGroup* const sysBootromGid = &bootromGroup;
F2xGroup* const sysFlashGid = &firmwareGroup;
F2xGroup* const sysFlashGid1 = &userGroup;
F2xEraseCallback f2xRegionEraseCallBack = nullptr;

F2xRegion* f2xRegionCreate(const F2xRegion* neighbour, std::uint32_t base, const F2xGeometry& geometry)
{
    // A deque keeps its elements in place as it grows, so pointers handed out earlier stay valid.
    // Nothing is ever removed from it.
    static std::deque<F2xRegion> created;
    host::schedulingPoint();
    if (!neighbour || !neighbour->device || geometry.chipBlockSize == 0)
        return nullptr;
    const std::uint32_t offset = base - neighbour->device->start;
    // A base below the device wraps to a large offset and is refused too. Comparing with the room
    // left avoids an overflowing sum: base 0xFFEE0000 gives offset 0x6E0000, so at most 0x120000
    // bytes fit.
    if (offset >= host::kImageAreaSize || geometry.regionSize > host::kImageAreaSize - offset)
        return nullptr;
    created.push_back({neighbour->device, base, geometry.regionSize, geometry.chipBlockSize, host::kNoDrive});
    return &created.back();
}

F2xGroup* f2xGroupCreate(F2xRegion* region)
{
    static std::deque<F2xGroup> created;
    host::schedulingPoint();
    return region ? &created.emplace_back(F2xGroup{region}) : nullptr;
}

std::uint32_t f2xGroupMap(const F2xGroup* group, std::uint32_t offset)
{
    return group->firstRegion->base + offset;
}

int f2xGroupErase(const F2xGroup* group)
{
    host::schedulingPoint();
    if (!group)
        return kF2xInvalidGroup;
    const F2xRegion& region = *group->firstRegion;
    report(region, F2xEraseEvent::started);
    // On failure the callback has seen only the started event, with no finished event to follow.
    if (host::flagSetting("flash.erase_fails", false) || !erase(region))
        return kF2xDeviceError;
    // The erase is already complete, so these reports merely replay it block by block. The
    // firmware region yields 112 MiB / 128 KiB = 896 of them. A block size of 0 would never end
    // the loop, which is why f2xRegionCreate rejects it.
    for (std::uint32_t offset = 0; offset < region.size; offset += region.blockSize)
        report(region, F2xEraseEvent::blockErased, offset);
    report(region, F2xEraseEvent::finished);
    return kOk;
}

int f2xGroupSet(const F2xGroup* group, std::uint32_t offset, const void* data, std::uint32_t length)
{
    host::schedulingPoint();
    // Regions with a drive number hold files rather than raw bytes, so they cannot be programmed
    // here.
    if (!group || group->firstRegion->drive != host::kNoDrive)
        return kF2xInvalidGroup;
    const F2xRegion& region = *group->firstRegion;
    if (offset > region.size || length > region.size - offset)
        return kF2xOutOfRange;
    const auto bytes = host::flashFrom(region.base);
    if (bytes.empty() || host::flagSetting("flash.program_fails", false))
        return kF2xDeviceError;

    std::uint8_t* target = bytes.data() + offset;
    const auto* source = static_cast<const std::uint8_t*>(data);
    host::changeBytes(length, [&](std::size_t count) {
        // Programming can only clear bits, hence the AND: writing 0xF0 over 0x3C stores 0x30. The
        // comparison below then reports a verify failure, unless the target was erased or already
        // had the needed bits set.
        std::transform(source, source + count, target, target, std::bit_and<std::uint8_t>());
    });
    return std::equal(source, source + length, target) ? kOk : kF2xVerifyFailed;
}

} // namespace os
