/// Putting one image into its flash region or into the expansion card's FPGA: decompress, erase, program.
#pragma once

#include "foundation/system/command_status.h"
#include "installer/caller.h"
#include "monitor/transfer/decompression.h"

#include <string_view>

namespace korva {

// The letters of the regions.
constexpr char kBootromLetter = 'b';
constexpr char kEriLetter = 'e';
constexpr char kBraxLetter = 'j';
constexpr char kPmcLetter = 'p';

// The steps, which combine.
constexpr int kEraseStep = 1;
constexpr int kProgramStep = 2;

constexpr CommandStatus kBadSteps = 522;
constexpr CommandStatus kPmcNotErasable = 523;
constexpr CommandStatus kShellStepsDeclined = 524;
constexpr CommandStatus kEraseFailed = 525;
constexpr CommandStatus kProgrammingFailed = 526;
constexpr CommandStatus kNoPmcPort = 533;
constexpr CommandStatus kStepsDeclined = 611;

struct RegionWork {
    char letter;
    int steps;
    const char* path; ///< May be null when there is nothing to program.
    bool ask;
    Caller caller;
    /// Told when the image has been accepted, just before the region is first changed. May be null.
    void (*beforeChange)(char letter);
};

/// Shows the steps, asks if it should, and takes them with Ctrl-C blocked. Nothing is erased for an image that could
/// not be programmed. Beside the statuses above: `kCommandError` for a bad letter, and those of the decompression and
/// of the FPGA's programming.
CommandStatus runRegionSteps(const RegionWork& work);
CommandStatus aeHSP(char letter, int steps, const char* path, int ask);

constexpr bool isCompressed(std::string_view path)
{
    return path.ends_with(kCompressedExtension);
}

} // namespace korva
