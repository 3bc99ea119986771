#include "installer/customer_files.h"

#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "korva8360/customer_location.h"
#include "os/files.h"

#include <span>

namespace korva {
namespace {

using NameList = std::span<const char* const>;

constexpr const char* directoryList[] = {"pkey_db"};
constexpr const char* fileList[] = {"Q935SHAD", "Q935SLCF", "config.bin", "device.shx"};
constexpr const char* pwdFileList[] = {"Q935SHAD"};

constexpr int kTicksPerEntry = 10;
constexpr int kTicksAfterMove = 100;

bool copyDirectories(const char* from, const char* to)
{
    bool complete = true;
    int count = 0;
    for (const char* name : directoryList) {
        const std::string source = joinPath(from, name);
        os::printf("%d) %s:\n", ++count, source.c_str());
        if (!fileExists(source.c_str())) {
            os::printf(" - Could not find '%s' - skipping\n", source.c_str());
        } else if (!isDirectory(source.c_str())) {
            os::printf("ERROR: Directory '%s' is NOT a directory - skipping\n", source.c_str());
        } else {
            if (!copyTree(source, joinPath(to, name), copyAtomically)) {
                os::printf("WARNING: Error copying '%s' (%s)\n", source.c_str(), errorText());
                complete = false;
            }
            os::printf("\n");
            os::taskDelay(kTicksPerEntry);
        }
    }
    return complete;
}

bool copySingleFiles(NameList files, const char* from, const char* to)
{
    bool complete = true;
    int count = 0;
    for (const char* name : files) {
        const std::string source = joinPath(from, name);
        os::printf("%d) ", ++count);
        if (!fileExists(source.c_str())) {
            os::printf("'%s' not found - skipping\n", source.c_str());
        } else if (!copyAtomically(source, joinPath(to, name))) {
            os::printf("** WARNING: Error copying '%s' (%s)\n", source.c_str(), errorText());
            complete = false;
        }
        os::taskDelay(kTicksPerEntry);
    }
    return complete;
}

/// The wording for one kind of entry.
struct Deletion {
    const char* kind;
    const char* announcement;
    const char* warning;
};
constexpr Deletion kDirectories{"directories", "%d) %s:\n", "** WARNING: Failed to completely delete '%s' (%s)\n"};
constexpr Deletion kFiles{"files", "%d) Deleting file %s\n", "\n** WARNING: Error deleting '%s' (%s)\n"};

void deleteEntries(const Deletion& texts, NameList names, int step, const char* volume)
{
    if (step > 0)
        os::printf("\nStep %d: Delete source %s from '%s':\n", step, texts.kind, volume);
    int count = 0;
    for (const char* name : names) {
        const std::string path = joinPath(volume, name);
        if (!fileExists(path.c_str()))
            continue;
        if (step > 0)
            os::printf(texts.announcement, ++count, path.c_str());
        if (!deleteTree(path))
            os::printf(texts.warning, path.c_str(), errorText());
    }
}

int deleteFiles(NameList files, int step, const char* volume)
{
    if (!volume)
        volume = customerLocation();
    deleteEntries(kDirectories, directoryList, step, volume);
    deleteEntries(kFiles, files, step > 0 ? step + 1 : 0, volume);
    os::commit(volume);
    return 0;
}

int moveFiles(NameList files, const char* from, const char* to, Caller caller)
{
    constexpr int kDeletionStep = 3;
    const char* closingQuote = caller == Caller::installer ? "'" : "";

    os::errnoSet(0);
    os::printf("\nStep 1: Copying directories from '%s' to '%s%s\n", from, to, closingQuote);
    const bool directoriesCopied = copyDirectories(from, to);
    os::printf("\nStep 2: Copy individual files from '%s' to '%s%s\n", from, to, closingQuote);
    const bool filesCopied = copySingleFiles(files, from, to);

    if (!directoriesCopied || !filesCopied || os::commit(to) != os::kOk || !setCustomerLocation(to)) {
        os::printf("\nERROR: The move to '%s' failed - the files remain on '%s'\n", to, from);
        return -1;
    }
    deleteFiles(files, kDeletionStep, from);
    os::taskDelay(kTicksAfterMove);
    return 0;
}

} // namespace

int moveCustomerFiles(const char* from, const char* to, Caller caller)
{
    return moveFiles(fileList, from, to, caller);
}

int moveSecurityFiles(const char* from, const char* to)
{
    return moveFiles(pwdFileList, from, to, Caller::installer);
}

int korvaDeleteCustomerFiles(int step, const char* volume)
{
    return deleteFiles(fileList, step, volume);
}

int aeDeleteCustomerFiles(int step, const char* volume)
{
    return deleteFiles(fileList, step, volume);
}

int aeDeleteSecurityFiles(int step, const char* volume)
{
    return deleteFiles(pwdFileList, step, volume);
}

int korvaMoveCustomerFiles_ToUser()
{
    return moveCustomerFiles(korvaTffsVolumeName, korvaUserVolumeName);
}

int korvaMoveCustomerFiles_ToTffs0()
{
    return moveCustomerFiles(korvaUserVolumeName, korvaTffsVolumeName);
}

int aeMoveCustomerFiles_ToUser()
{
    return moveCustomerFiles(korvaTffsVolumeName, korvaUserVolumeName, Caller::installer);
}

int aeMoveCustomerFiles_ToTffs0()
{
    return moveCustomerFiles(korvaUserVolumeName, korvaTffsVolumeName, Caller::installer);
}

int aeMoveCustomerFiles_ToRam()
{
    return moveCustomerFiles(korvaUserVolumeName, aeRamVolumeName, Caller::installer);
}

int aeMoveCustomerFiles_BackToUser()
{
    return moveCustomerFiles(aeRamVolumeName, korvaUserVolumeName, Caller::installer);
}

int aeMoveSecurityFiles_ToUser()
{
    return moveSecurityFiles(korvaTffsVolumeName, korvaUserVolumeName);
}

int aeMoveSecurityFiles_ToTffs0()
{
    return moveSecurityFiles(korvaUserVolumeName, korvaTffsVolumeName);
}

int aeMoveSecurityFiles_ToRam()
{
    return moveSecurityFiles(korvaUserVolumeName, aeRamVolumeName);
}

int aeMoveSecurityFiles_BackToUser()
{
    return moveSecurityFiles(aeRamVolumeName, korvaUserVolumeName);
}

int aeMoveSecurityFiles_BackToTffs0()
{
    return moveSecurityFiles(aeRamVolumeName, korvaTffsVolumeName);
}

} // namespace korva
