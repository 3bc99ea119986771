/// Installing a boot-flash package: the boot ROM, the boot monitor, the recovery image and the expansion card's FPGA.
/// See docs/formats/package.md. One task at a time.
#pragma once

#include "foundation/system/command_status.h"
#include "installer/caller.h"

#include <cstdint>

namespace korva {

// Beside these, the statuses of "installer/package_archive.h".
constexpr CommandStatus kItemFailed = 521;
constexpr CommandStatus kItemDeclined = 522;
constexpr CommandStatus kEnvironmentNotWritten = 525;

/// Takes the FPGA's file when no expansion card answers. Returns 0 or -1.
using PmcCallback = int (*)(const char* path);

struct PackageRequest {
    const char* path;
    bool force = false; ///< Without comparing versions.
    bool ask = false;   ///< Before each item.
    bool listOnly = false;
    PmcCallback pmcCallback = nullptr;
    Caller caller = Caller::shell;
};

/// Puts the controller into service mode, unpacks the package into /ram, and programs each item that is not installed
/// already. When it has programmed something and nothing failed, it resets the board; or, for the installer, asks for
/// a power cycle and returns if the expansion card needs that.
CommandStatus installPackage(const PackageRequest& request);
CommandStatus aeCH(const char* path, int force, int ask, int listOnly, PmcCallback pmcCallback);

// The bits of `hspProcessFlag`, which concerns the installer only.
constexpr std::uint32_t kPmcFpgaProgrammed = 1;
/// For other modules to set: skips the restore step and the package's items.
constexpr std::uint32_t kPackageAlreadyDone = 2;
extern std::uint32_t hspProcessFlag;
/// 0 once the installer has found no configuration to restore.
extern std::int32_t cfgInstalled;
/// Tells other modules that the coming watchdog reset is intended.
extern std::int32_t isCHCommandIssued;

/// The words that ask for a power cycle, which depend on `cfgInstalled`.
struct PowerCycleNotice {
    const char* stars;
    const char* request;
};
PowerCycleNotice powerCycleNotice();

} // namespace korva
