#include "installer/firmware_files.h"

#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "installer/region_steps.h"
#include "korva8360/md5_trailer.h"
#include "korva8360/volumes.h"
#include "os/files.h"

#include <algorithm>
#include <vector>

namespace korva {
namespace {

struct COPYFILENAMES {
    const char* srcName;
    const char* tmpDestName; ///< Null for a directory that nothing boots from.
    const char* destName;
};

constexpr COPYFILENAMES firmwareDirs[] = {
    {"primary", "tmp_primary", "primary"},
    {"secondary", "tmp_secondary", "secondary"},
    {"HSP_Primary", nullptr, "HSP_Primary"},
    {"HSP_Secondary", nullptr, "HSP_Secondary"},
};

constexpr char kPreservedFpga[] = "/tffs0/PMC_FPGA.xzvf";
constexpr char kPreservedCompressedFpga[] = "/tffs0/PMC_FPGA.xzvf.ZLB";
constexpr int kTicksPerEntry = 10;

/// One directory on its way.
struct Transfer {
    std::string source;
    std::string target; ///< What it is copied into.
    std::string destination;
    bool targetIsOurs = false; ///< The target holds this move's copy, and nothing that is needed without it.
    bool sourceRetired = false;
};

/// The name under which a directory is deleted, so that what a power cut leaves of it is not taken for the whole.
std::string retiredName(const std::string& path)
{
    return path + ".del";
}

bool retire(const std::string& path)
{
    return deleteTree(retiredName(path)) && os::rename(path.c_str(), retiredName(path).c_str()) == os::kOk &&
           os::commit(path.c_str()) == os::kOk;
}

bool prepareTarget(Transfer& transfer)
{
    const char* target = transfer.target.c_str();
    const bool temporary = transfer.target != transfer.destination;
    if (!temporary && isDirectory(target))
        return true;

    // What lies under a temporary name may be left from another release.
    if (!deleteTree(target)) {
        os::printf("ERROR: Directory '%s' is NOT a directory - deleting\n", target);
        return false;
    }
    transfer.targetIsOurs = os::mkdir(target) == os::kOk;
    if (!transfer.targetIsOurs)
        os::printf("ERROR: Could not create the directory '%s' (%s) - skipping\n", target, errorText());
    return transfer.targetIsOurs;
}

bool copyDirectory(Transfer& transfer)
{
    const char* source = transfer.source.c_str();
    if (!fileExists(source)) {
        os::printf(" - Could not find '%s' - skipping\n", source);
        return true;
    }
    if (!isDirectory(source)) {
        os::printf("ERROR: Directory '%s' is NOT a directory - deleting\n", source);
        deleteTree(source);
        return true;
    }

    // A repeated move finds its own work, and the volume need not have room for it twice.
    bool copied = sameTree(transfer.source, transfer.destination);
    if (!copied) {
        if (!prepareTarget(transfer))
            return false;
        copied = copyTree(transfer.source, transfer.target, copyInPlace);
    }
    if (!copied)
        os::printf("WARNING: Error copying '%s' (%s)\n", source, errorText());
    os::printf("\n");
    os::taskDelay(kTicksPerEntry);
    return copied;
}

bool copyDirectories(std::vector<Transfer>& transfers)
{
    bool complete = true;
    int count = 0;
    for (Transfer& transfer : transfers) {
        os::printf("%d) %s:\n", ++count, transfer.source.c_str());
        complete &= copyDirectory(transfer);
    }
    return complete;
}

bool giveFinalName(const Transfer& transfer)
{
    const char* destination = transfer.destination.c_str();
    if (transfer.targetIsOurs && transfer.target != destination) {
        os::printf("Rename '%s' to '%s'\n", transfer.target.c_str(), destination);
        if (fileExists(destination) && !retire(destination))
            return false;
        if (os::rename(transfer.target.c_str(), destination) != os::kOk || os::commit(destination) != os::kOk)
            return false;
    }
    deleteTree(retiredName(destination));
    return true;
}

void deleteSources(std::vector<Transfer>& transfers)
{
    // The primary bank goes last, or a power cut would start the older firmware of the secondary.
    std::for_each(transfers.rbegin(), transfers.rend(), [](Transfer& transfer) {
        transfer.sourceRetired = fileExists(transfer.source.c_str()) && retire(transfer.source);
    });

    int count = 0;
    for (const Transfer& transfer : transfers) {
        const char* source = transfer.source.c_str();
        os::printf("%d) %s:\n", ++count, source);
        const bool deleted = deleteTree(retiredName(source)) && !fileExists(source);
        if (deleted && !transfer.sourceRetired) {
            os::printf(" - Could not find '%s' - skipping\n", source);
            continue;
        }
        if (!deleted)
            os::printf("WARNING: Failed to completely delete '%s' (%s)\n", source, errorText());
        os::printf("\n");
        os::taskDelay(kTicksPerEntry);
    }
}

int abandonMove(const std::vector<Transfer>& transfers, const char* source, const char* destination)
{
    for (const Transfer& transfer : transfers) {
        if (transfer.targetIsOurs)
            deleteTree(transfer.target);
    }
    os::commit(destination);
    os::printf("\nERROR: The move to '%s' failed - the firmware remains on '%s'\n", destination, source);
    return -1;
}

/// True when it had to be made.
bool makeDirectory(const char* path)
{
    if (isDirectory(path))
        return false;
    deleteTree(path);
    os::mkdir(path);
    return true;
}

} // namespace

bool bankBoots(const char* directory)
{
    return fileVerifies(joinPath(directory, kKernelFile).c_str()) &&
           fileVerifies(joinPath(directory, kApplicationFile).c_str());
}

int korvaCreateFirmwareDir()
{
    os::puts("Creating firmware directories...");
    for (const COPYFILENAMES& row : firmwareDirs)
        os::mkdir(joinPath(korvaTffsVolumeName, row.srcName).c_str());
    os::commit(korvaTffsVolumeName);
    return 0;
}

int aeCreateFirmwareDir()
{
    return korvaCreateFirmwareDir();
}

void adoptRootFirmware()
{
    for (const char* name : {kApplicationFile, kKernelFile})
        os::rename(joinPath(korvaTffsVolumeName, name).c_str(), joinPath(kPrimaryBank, name).c_str());
    os::commit(korvaTffsVolumeName);
}

int verifyTffs0()
{
    const bool primaryMade = makeDirectory(kPrimaryBank);
    const bool secondaryMade = makeDirectory(kSecondaryBank);
    if (!primaryMade && !secondaryMade)
        return 0;

    adoptRootFirmware();
    os::errnoSet(0);
    if (!copyTree(kPrimaryBank, kSecondaryBank, copyAtomically))
        os::printf("WARNING: Error copying '%s/' (%s)\n", kPrimaryBank, errorText());
    return 0;
}

int korvaMoveFirmwareFiles(const char* source, const char* destination)
{
    std::vector<Transfer> transfers;
    for (const COPYFILENAMES& row : firmwareDirs)
        transfers.push_back({joinPath(source, row.srcName),
                             joinPath(destination, row.tmpDestName ? row.tmpDestName : row.destName),
                             joinPath(destination, row.destName)});

    os::errnoSet(0);
    os::printf("\nStep 1: Copying files from '%s' to '%s':\n", source, destination);
    if (!copyDirectories(transfers) || os::commit(destination) != os::kOk)
        return abandonMove(transfers, source, destination);

    os::puts("\nStep 2: Rename temporary directories to their final name:");
    if (!std::ranges::all_of(transfers, giveFinalName) || os::commit(destination) != os::kOk)
        return abandonMove(transfers, source, destination);

    os::printf("\nStep 3: Deleting source files on '%s':\n", source);
    deleteSources(transfers);
    os::commit(source);
    return 0;
}

int aeMoveFirmwareFiles(const char* source, const char* destination)
{
    return korvaMoveFirmwareFiles(source, destination);
}

int preservePmcFpgaFile(const char* path)
{
    os::errnoSet(0);
    if (copyAtomically(path, isCompressed(path) ? kPreservedCompressedFpga : kPreservedFpga))
        return 0;
    os::printf("ERROR: Error occured copying '%s' (err:%s)\n", path, errorText());
    return -1;
}

int aePmcFpga_Delete()
{
    discardFile(kPreservedCompressedFpga);
    return 0;
}

} // namespace korva
