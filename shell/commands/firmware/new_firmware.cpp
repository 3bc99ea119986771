/// "cf" takes the firmware that has arrived in /ram. Everything is checked before anything is changed.
#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "installer/firmware_files.h"
#include "installer/image_writer.h"
#include "korva8360/firmware_swap.h"
#include "korva8360/md5_trailer.h"
#include "korva8360/volumes.h"
#include "monitor/upcalls.h"
#include "os/files.h"
#include "shell/commands/firmware/attributes.h"
#include "shell/commands/firmware/bodies.h"
#include "shell/commands/firmware/firmware_work.h"
#include "shell/commands/handlers.h"
#include "shell/commands/volumes/file_system.h"
#include "shell/parser.h"

namespace korva {
namespace {

constexpr int kTicksAfterCopy = 100;

/// One half of a release, as /ram offers it.
struct NewFile {
    const char* name;
    int fileType;
    std::string path = joinPath(aeRamVolumeName, name);
    bool present = fileExists(path.c_str());
    std::uint32_t attributes = 0;
    std::uint32_t pairing = kFlagSingle;

    [[nodiscard]] bool paired() const { return pairing == kFlagPaired; }
};

struct Delivery {
    NewFile application{kApplicationFile, kApplicationFileType};
    NewFile kernel{kKernelFile, kKernelFileType};
};

bool examine(NewFile& file)
{
    if (!file.present)
        return true;
    const char* path = file.path.c_str();
    if (J685_getMd5Flags(path, &file.attributes, &file.pairing) == 0 &&
        md5VerifyFile(File::forReading(path).fd(), file.fileType, path) == 0)
        return true;
    os::printf("MD5 verification failed for '%s' - Not copied\n", path);
    return false;
}

void describe(const NewFile& file)
{
    if (file.present)
        os::printf("File '%s' is flagged as '%s'\n", file.name, file.paired() ? "Paired" : "Single");
    else
        os::printf("File '%s' does not exist\n", file.path.c_str());
}

/// Says what there is. False when that is nothing, or half of a pair.
bool isComplete(const Delivery& delivery)
{
    const auto& [application, kernel] = delivery;
    if (application.paired() && kernel.present) {
        os::printf("File '%s' is flagged as 'Paired' - '%s' exists - copying both:\n", application.name, kernel.name);
        return true;
    }

    describe(application);
    describe(kernel);
    if (application.paired()) {
        os::printf("NOT copying '%s' - Pair (%s) required\n", application.path.c_str(), kernel.name);
        return false;
    }
    if (kernel.paired() && !application.present) {
        os::printf("File '%s' does not exist - no files copied\n", application.name);
        return false;
    }
    return application.present || kernel.present;
}

/// The file itself, or for one that was not delivered the installed one that is to join the other.
std::optional<std::string> sourceOf(const NewFile& file)
{
    if (file.present)
        return file.path;
    for (const char* bank : {kSecondaryBank, kPrimaryBank}) {
        if (std::string path = joinPath(bank, file.name); fileVerifies(path.c_str()))
            return path;
    }
    os::printf("ERROR: No valid '%s' is installed - no files copied\n", file.name);
    return std::nullopt;
}

/// Reverts /tffs0 to DOS for an application that needs it. False when that failed.
bool testCompatibility(std::uint32_t attributes)
{
    const auto format = examineVolume(korvaTffsVolumeName);
    if (format != kHrfsFormatName || (attributes & kFileSystemAttribute) != kNeedsDos)
        return true;
    os::puts("Revert '/tffs0' from HRFS to DOS");
    return FS(kFsRevert, kFsWithoutAsking) == kSuccess;
}

int copyAndReadBack(const char* source, const char* target)
{
    if (std::string_view(source) == target)
        return 0;
    os::errnoSet(0);
    if (!copyOver(source, target) || !sameTree(source, target)) {
        os::printf("ERROR: Error occurred copying '%s' to '%s' (%s)\n", source, target, errorText());
        return -1;
    }
    os::taskDelay(kTicksAfterCopy);
    return 0;
}

bool install(const std::string& application, const std::string& kernel)
{
    // A primary bank that does not boot is no backup, and the secondary may be all that the controller has.
    const bool swaps = bankBoots(kPrimaryBank);
    const char* bank = swaps ? kSecondaryBank : kPrimaryBank;
    if (!fileExists(bank))
        os::mkdir(bank);
    return replacePair({application, joinPath(bank, kApplicationFile)}, {kernel, joinPath(bank, kKernelFile)},
                       copyAndReadBack) &&
           (!swaps || korva_swapFwDirectories() == 0);
}

void report(const Delivery& delivery)
{
    const auto& [application, kernel] = delivery;
    if (application.present && kernel.present)
        logSyslogMessage(UserEventType::CPYFRMW, "Copied both");
    else
        logSyslogMessage(UserEventType::CPYFRMW, "Only copied '%s'", kernel.present ? kernel.name : application.name);
}

} // namespace

int CF()
{
    const FirmwareWork work;
    if (!work.admitted())
        return -1;
    const AutoLogoutSuspended unhurried;
    Delivery delivery;
    if (!examine(delivery.application) || !examine(delivery.kernel))
        return -1;
    if (!isComplete(delivery))
        return 0;

    const auto application = sourceOf(delivery.application);
    const auto kernel = sourceOf(delivery.kernel);
    if (!application || !kernel)
        return -1;
    if (delivery.application.present && !testCompatibility(delivery.application.attributes))
        return -1;

    const CtrlCBlocked uninterrupted;
    if (!install(*application, *kernel))
        return -1;
    report(delivery);
    return 0;
}

CommandStatus cfCommandFunc(Arguments arguments)
{
    if (arguments.size() != 1)
        return kCommandError;
    const FirmwareWork work;
    return work.admitted() ? CF() : kFirmwareBusy;
}

} // namespace korva
