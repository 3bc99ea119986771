/// The firmware that lives outside the volumes: where it lies, and how it is erased and programmed.
///
/// Progress and failures are printed. The routines take no lock: one installer or one shell command works at a time.
#pragma once

#include "os/flash.h"

#include <cstdint>

namespace korva {

struct FLASHREGIONPARMS {
    const char* name;
    std::uint32_t flashSize; ///< Of the largest image.
    std::uint32_t base;
    os::F2xGeometry geometry;
};

enum class FlashRegion { bootrom, eri, brax, baudTable };

inline constexpr FLASHREGIONPARMS FlashRegionParms[] = {
    {"bootrom", 0x6E0000, 0xFF800000, {}},
    {"ERI", 0x800000, 0xCF000000, {4, 0x800000, 2, 0x20000, 4, 0x1B64}},
    {"BRAX", 0xE0000, 0xFFF00000, {4, 0xE0000, 2, 0x10000, 4, 0xB64}},
    {"BRAX_BaudTable", 0x20000, 0xFFFE0000, {4, 0x20000, 2, 0x10000, 4, 0xB64}},
};

constexpr const FLASHREGIONPARMS& parametersOf(FlashRegion region)
{
    return FlashRegionParms[static_cast<int>(region)];
}

/// The region's flash group, which is created on first use. Null when that fails.
const os::F2xGroup* hspSetGid(FlashRegion region);
os::F2xRegion* fx2GetFirstRid(const os::F2xGroup* group);

/// Programs the region of a letter (b: boot ROM, e: ERI, j: BRAX) from a file, or with a null path erases it.
/// Returns 0, -1 for a bad letter or file, or the flash library's status.
int korhsp(char letter, const char* path);
int ae_korhsp(char letter, const char* path);
/// Whether `korhsp` would take the file; if not, its complaint is printed. Ask before erasing: afterwards there is
/// nothing to go back to.
[[nodiscard]] bool fitsFlashRegion(char letter, const char* path);

/// Quiet when the name is null; `progress` may be null. Returns the flash library's status.
int korvaFlashErase(const char* name, const os::F2xGroup* group, std::uint32_t base, os::F2xEraseCallback progress);
int aeFlashErase(const char* name, const os::F2xGroup* group, std::uint32_t base, os::F2xEraseCallback progress);

/// Prints a failure of programming, if the status is one, and passes the status on.
int reportProgramming(int status);

} // namespace korva
