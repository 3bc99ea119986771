/// "ch" finds a boot-flash package, keeps it on /tffs0, and installs it.
#include "installer/package.h"

#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "installer/package_archive.h"
#include "installer/package_store.h"
#include "korva8360/md5_trailer.h"
#include "monitor/upcalls.h"
#include "shell/arguments.h"
#include "shell/commands/firmware/bodies.h"
#include "shell/commands/firmware/firmware_work.h"
#include "shell/commands/handlers.h"

namespace korva {
namespace {

constexpr CommandStatus kNoPackage = 515;
constexpr CommandStatus kPackageIsDirectory = 516;
constexpr CommandStatus kPackageNotFound = 519;

constexpr std::size_t kMostArguments = 4;

constexpr char HSP_DownloadFile[] = "/ram/hsp.tar";
constexpr char HSP_PrimaryFile[] = "/tffs0/HSP_Primary/hsp.tar";
constexpr char HSP_SecondaryFile[] = "/tffs0/HSP_Secondary/hsp.tar";
constexpr const char* kDefaultLocations[] = {kUnpackDirectory, kPrimaryPackageDirectory};

bool copyDownload(const char* target)
{
    os::printf("Copying '%s' -> '%s'\n", HSP_DownloadFile, target);
    os::errnoSet(0);
    if (copyFile(HSP_DownloadFile, target) == 0 && sameTree(HSP_DownloadFile, target)) {
        os::puts(""); // ends the percentage's line
        return true;
    }
    os::printf("\nERROR: Error occurred copying '%s' to '%s' (%s)\n", HSP_DownloadFile, target, errorText());
    return false;
}

bool makeDownloadPrimary()
{
    if (korvaMD5CompareFiles(HSP_DownloadFile, HSP_PrimaryFile) == 0)
        return md5Verify_Any(HSP_PrimaryFile) == 0 || copyDownload(HSP_PrimaryFile);
    if (!copyDownload(HSP_SecondaryFile))
        return false;
    os::puts("Swapping directories...");
    return swapDirectories(1, kPrimaryPackageDirectory, kSecondaryPackageDirectory, kRotatingPackageDirectory) == 0;
}

CommandStatus storeDownload()
{
    const CtrlCBlocked uninterrupted;
    if (validateDirectories(true) != 0)
        return kNotAPackageDirectory;
    if (!fileExists(HSP_DownloadFile))
        return fail(kNoPackage, "ERROR: File '%s' not found - exit", HSP_DownloadFile);
    if (isDirectory(HSP_DownloadFile))
        return fail(kPackageIsDirectory, "ERROR: File '%s' is a directory - exit", HSP_DownloadFile);

    // Only a package that can be installed may take the backup's place.
    UnpackedPackage trial;
    if (const CommandStatus status = unpackPackage(HSP_DownloadFile, &trial); status != kSuccess)
        return status;
    return makeDownloadPrimary() ? kSuccess : kCommandError;
}

std::optional<std::string> chSearchForDefault(std::span<const char* const> directories, const char* name)
{
    std::string tried;
    int count = 0;
    for (const char* directory : directories) {
        std::string path = std::string(directory) + name;
        if (fileExists(path.c_str()))
            return path;
        tried += formatted("  #%d: %s\n", count++, path.c_str());
    }
    os::printf("ERROR: Could not find '%s' in any default location:\n%s", name, tried.c_str());
    return std::nullopt;
}

CommandStatus locatePackage(const char* given, std::string* path)
{
    const auto found =
        given && fileExists(given) ? given : chSearchForDefault(kDefaultLocations, given ? given : kPackageFile);
    if (!found)
        return kPackageNotFound;
    *path = isDirectory(found->c_str()) ? joinPath(*found, kPackageFile) : *found;
    if (!fileExists(path->c_str()))
        return fail(kNoPackage, "ERROR: File '%s' does not exist - exit", path->c_str());
    return kSuccess;
}

CommandStatus runWithSwitches(Arguments words)
{
    PackageRequest request{};
    const char* file = nullptr;
    for (std::size_t next = 0; next < words.size();) {
        const char* word = words[next++];
        if (equalsIgnoringCase(word, "/undo"))
            return CH_Undo();

        const int letter = switchLetter(word);
        const bool takesFile = letter == 'T' || letter == 'V';
        if (takesFile ? next == words.size() : letter != 'F' && letter != 'P')
            return kCommandError;
        if (takesFile)
            file = words[next++];
        request.force |= letter == 'F';
        request.ask |= letter == 'P';
        request.listOnly |= letter == 'V';
    }

    std::string path;
    if (const CommandStatus status = locatePackage(file, &path); status != kSuccess)
        return status;
    return CH(path.c_str(), request.force, request.ask, request.listOnly);
}

} // namespace

CommandStatus CH(const char* path, int force, int confirm, int viewOnly)
{
    // Even a look at the manifest unpacks the members in front of it into /ram, where they would replace what other
    // firmware work is about to program.
    const FirmwareWork work;
    if (!work.admitted())
        return kFirmwareBusy;
    return installPackage({path, force != 0, confirm != 0, viewOnly != 0, nullptr, Caller::shell});
}

CommandStatus CH_NoArgs()
{
    const FirmwareWork work;
    if (!work.admitted())
        return kFirmwareBusy;
    if (const CommandStatus status = storeDownload(); status != kSuccess)
        return status;
    os::printf("Processing '%s'...\n", HSP_PrimaryFile);
    return installPackage({.path = HSP_PrimaryFile, .caller = Caller::shell});
}

CommandStatus CH_Undo()
{
    const FirmwareWork work;
    if (!work.admitted())
        return kFirmwareBusy;
    return undoPackage(Caller::shell);
}

CommandStatus chCommandFunc(Arguments arguments)
{
    const Arguments words = arguments.subspan(1);
    if (words.size() > kMostArguments)
        return kCommandError;
    if (const CommandStatus status = requireQuietSerialSession(); status != kSuccess)
        return status;

    const AutoLogoutSuspended unhurried;
    return words.empty() ? CH_NoArgs() : runWithSwitches(words);
}

} // namespace korva
