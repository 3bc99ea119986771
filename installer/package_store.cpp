#include "installer/package_store.h"

#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "installer/image_writer.h"
#include "installer/package.h"
#include "korva8360/md5_trailer.h"
#include "monitor/upcalls.h"
#include "os/files.h"

#include <algorithm>
#include <array>

namespace korva {
namespace {

constexpr int kTicksAfterChange = 100;
constexpr std::uint32_t kPieceSize = 32768;

void makeDirectory(const char* path)
{
    os::mkdir(trimTrailingSlash(path).c_str());
    os::commit(path);
}

int copyPackage(const char* from, const char* to)
{
    os::printf("Copying '%s' -> '%s'\n", from, to);
    return copyAndVerifyFile(from, to, kPackageFile);
}

/// `swapStep` is the rename that would have made the missing directory.
int supplyDirectory(const char* missing, const char* present, int swapStep, bool fill)
{
    if (directoryExists(kRotatingPackageDirectory) == 1)
        return swapDirectories(swapStep, kPrimaryPackageDirectory, kSecondaryPackageDirectory,
                               kRotatingPackageDirectory);

    os::printf("Directory '%s' does not exist - Creating\n", missing);
    makeDirectory(missing);
    if (!fill)
        return 0;
    const int result = copyPackage(present, missing);
    os::printf("\n");
    return result;
}

bool copyPieces(const File& input, const File& output, std::uint32_t size)
{
    const Buffer buffer(kPieceSize);
    if (!buffer)
        return false;
    os::printf("Percent Complete:%% 0");
    for (std::uint32_t copied = 0; copied < size;) {
        const auto piece = buffer.bytes().first(std::min(kPieceSize, size - copied));
        if (!input.readExactly(piece) || !output.write(piece))
            return false;
        copied += piece.size();
        os::printf("\b\b%2d", static_cast<int>(std::uint64_t{copied} * 100 / size));
    }
    return true;
}

CommandStatus restorePreviousPackage()
{
    const CtrlCBlocked uninterrupted;
    if (validateDirectories(false) != 0)
        return kNotAPackageDirectory;
    if (copyPackage(kSecondaryPackageDirectory, kPrimaryPackageDirectory) == 0)
        return kSuccess;
    os::puts("Stop: Undo operation canceled");
    return kUndoCanceled;
}

} // namespace

CommandStatus undoPackage(Caller caller)
{
    if (const CommandStatus status = restorePreviousPackage(); status != kSuccess)
        return status;
    const std::string package = joinPath(kPrimaryPackageDirectory, kPackageFile);
    os::printf("\nProcessing '%s'...\n", package.c_str());
    return installPackage({.path = package.c_str(), .caller = caller});
}

CommandStatus aeCH_Undo()
{
    return undoPackage(Caller::installer);
}

int validateDirectories(bool fill)
{
    for (const char* directory : {kPrimaryPackageDirectory, kSecondaryPackageDirectory}) {
        if (directoryExists(directory) < 0) {
            os::printf("ERROR: '%s' is not a directory, but a file!!\n", directory);
            return -1;
        }
    }
    const bool primary = directoryExists(kPrimaryPackageDirectory) == 1;
    const bool secondary = directoryExists(kSecondaryPackageDirectory) == 1;
    if (primary && !secondary)
        return supplyDirectory(kSecondaryPackageDirectory, kPrimaryPackageDirectory, 3, fill);
    if (secondary && !primary)
        return supplyDirectory(kPrimaryPackageDirectory, kSecondaryPackageDirectory, 2, fill);
    if (!primary) {
        makeDirectory(kPrimaryPackageDirectory);
        makeDirectory(kSecondaryPackageDirectory);
        os::taskDelay(kTicksAfterChange);
    }
    return 0;
}

int swapDirectories(int firstStep, const char* primary, const char* secondary, const char* old)
{
    // Each rename gives a directory the name before its own.
    const std::array names{trimTrailingSlash(old), trimTrailingSlash(primary), trimTrailingSlash(secondary)};
    if (firstStep <= 1 && isDirectory(names[1].c_str()) && isDirectory(names[2].c_str()))
        deleteTree(names[0]);

    for (int step = std::clamp(firstStep, 1, 3); step <= 3; ++step) {
        const char* from = names[step % names.size()].c_str();
        const char* to = names[step - 1].c_str();
        os::printf("Swap #%d: %s -> %s\n", step, from, to);
        if (os::rename(from, to) != os::kOk || os::commit(to) != os::kOk) {
            os::printf("ERROR: Could not rename '%s' (%s)\n", from, errorText());
            return -1;
        }
        os::taskDelay(kTicksAfterChange);
    }
    return 0;
}

int directoryExists(const char* path)
{
    const std::string name = trimTrailingSlash(path);
    if (isDirectory(name.c_str()))
        return 1;
    return fileExists(name.c_str()) ? -1 : 0;
}

std::string trimTrailingSlash(std::string path)
{
    if (path.ends_with('/'))
        path.pop_back();
    return path;
}

int copyAndVerifyFile(const char* sourceDirectory, const char* targetDirectory, const char* name)
{
    const std::string source = joinPath(sourceDirectory, name);
    const std::string target = joinPath(targetDirectory, name);
    if (md5Verify_Any(source.c_str()) == 0 && copyFile(source.c_str(), target.c_str()) == 0 &&
        md5Verify_Any(target.c_str()) == 0)
        return 0;
    os::printf("MD5 failed '%s'\n", source.c_str());
    return -1;
}

int copyFile(const char* source, const char* target)
{
    const File input = File::forReading(source);
    const auto size = input ? input.size() : std::nullopt;
    if (!size)
        return -1;

    const std::string temporary = temporaryFor(target);
    discardFile(temporary);
    if (mustOverwrite(target, *size))
        discardFile(target);
    File output = File::forWriting(temporary.c_str());
    const bool copied = output && copyPieces(input, output, *size);
    if (output.close() && copied && promoteTemporary(target))
        return 0;
    discardFile(temporary);
    return -1;
}

} // namespace korva
