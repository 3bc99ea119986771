#include "installer/region_steps.h"

#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "korva8360/expansion_fpga.h"
#include "korva8360/flash_regions.h"
#include "korva8360/version_probes.h"
#include "monitor/transfer/unzip.h"
#include "monitor/upcalls.h"
#include "os/board.h"

#include <algorithm>
#include <vector>

namespace korva {
namespace {

struct Region {
    char letter;
    const char* name;
    const char* (*installedVersion)();
};

constexpr Region Hsp_RegionParms[] = {
    {kBootromLetter, "bootrom", os::sysBootromVersion},
    {kEriLetter, "ERI", korvFindEriVersion},
    {kBraxLetter, "BRAX", korvFindBraxVersion},
    {kPmcLetter, "PMC FPGA", korvFindPmcFpgaVersion},
};

constexpr char kPmcPort[] = "/tyCo/8";

/// The steps are shown with letters, first as a list and then as they are taken.
class StepLetters {
public:
    char next() { return letter_++; }
    void announce() { os::printf("%c) ", next()); }

private:
    char letter_ = 'A';
};

bool needsDecompression(const RegionWork& work)
{
    return work.path && isCompressed(work.path);
}

bool pmcPortOpens()
{
    if (File(kPmcPort, os::kWriteOnly))
        return true;
    os::printf("\n  ERROR: Could not open SIO port '%s' for PMC update.\n", kPmcPort);
    os::printf("         Install the PMC Expansion card and connect at least 1 AUX card\n");
    os::printf("         then try again.\n");
    return false;
}

void listSteps(const RegionWork& work)
{
    std::vector<const char*> steps;
    if (needsDecompression(work))
        steps.push_back("Decompress the file");
    if (work.steps & kEraseStep)
        steps.push_back("Erase the FLASH region");
    if (work.steps & kProgramStep)
        steps.push_back("Program the FLASH region");

    if (steps.size() == 1)
        os::puts("\n  There is only 1 step in this operation:");
    else
        os::printf("\n  There are %zu steps in this operation:\n", steps.size());
    StepLetters letters;
    for (const char* step : steps)
        os::printf("    %c) %s\n", letters.next(), step);
    os::printf("\n");
}

CommandStatus changeRegion(const RegionWork& work, const char* image, StepLetters& letters)
{
    const bool isFlash = work.letter != kPmcLetter;
    const bool programs = work.steps & kProgramStep;
    // Once the region is erased there is nothing to go back to.
    if (programs && isFlash && !fitsFlashRegion(work.letter, image))
        return kProgrammingFailed;
    if (work.beforeChange)
        work.beforeChange(work.letter);

    if (work.steps & kEraseStep) {
        letters.announce();
        if (korhsp(work.letter, nullptr) != 0)
            return kEraseFailed;
    }
    if (!programs)
        return kSuccess;
    letters.announce();
    if (!isFlash)
        return korva_programPmcFpga(image);
    return korhsp(work.letter, image) == 0 ? kSuccess : kProgrammingFailed;
}

void showVersion(const Region& region)
{
    if (const char* version = region.installedVersion())
        os::printf("  The version is now:'%.40s'\n", version);
    else
        os::puts("  The version: <not found>");
}

CommandStatus takeSteps(const RegionWork& work, const Region& region)
{
    const CtrlCBlocked uninterrupted;
    StepLetters letters;
    const char* image = work.path;
    if (needsDecompression(work)) {
        letters.announce();
        if (const CommandStatus status = J685_UnZip(work.path, false, &image); status != kSuccess)
            return status;
    }

    const CommandStatus status = changeRegion(work, image, letters);
    os::printf("  Operation status:%s\n", status == kSuccess ? "OK" : "ERROR");
    // The card shows its new version only after a power cycle.
    if (status == kSuccess && (work.steps & kProgramStep) && work.letter != kPmcLetter)
        showVersion(region);
    if (needsDecompression(work))
        discardFile(image);
    return status;
}

} // namespace

CommandStatus runRegionSteps(const RegionWork& work)
{
    if (work.steps < kEraseStep || work.steps > (kEraseStep | kProgramStep))
        return kBadSteps;
    const Region* region = std::ranges::find(Hsp_RegionParms, work.letter, &Region::letter);
    if (region == std::end(Hsp_RegionParms) || ((work.steps & kProgramStep) && !work.path))
        return kCommandError;
    if (work.letter == kPmcLetter && (work.steps & kEraseStep))
        return kPmcNotErasable;
    if (work.letter == kPmcLetter && work.caller == Caller::installer && !pmcPortOpens())
        return kNoPmcPort;

    listSteps(work);
    if (work.ask && !korva_ask("\nAre you sure you wish to continue?", 'y', "Operation stopped\n\n")) {
        os::printf("Stop: Operation on '%s' stopped\n\n", region->name);
        return work.caller == Caller::installer ? kStepsDeclined : kShellStepsDeclined;
    }
    return takeSteps(work, *region);
}

CommandStatus aeHSP(char letter, int steps, const char* path, int ask)
{
    return runRegionSteps({letter, steps, path, ask == 1, Caller::installer, nullptr});
}

} // namespace korva
