#include "installer/md5_tool.h"

#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "installer/firmware_files.h"
#include "installer/image_writer.h"
#include "korva8360/md5_trailer.h"
#include "os/files.h"

#include <algorithm>
#include <array>

namespace korva {
namespace {

constexpr const char* verifyList[] = {
    "/tffs0/primary/vxWorks",    "/tffs0/primary/appl.out",    "/tffs0/secondary/vxWorks",
    "/tffs0/secondary/appl.out", "/tffs0/HSP_Primary/hsp.tar", "/tffs0/HSP_Secondary/hsp.tar",
};

File openToRead(const char* path, bool verbose)
{
    File file = File::forReading(path);
    if (!file && verbose)
        os::printf("Cannot open the file '%s'\n", path);
    return file;
}

std::optional<std::string> storedDigest(const char* path, bool verbose)
{
    const File file = openToRead(path, verbose);
    std::string digest(kDigestTextSize, '\0');
    if (!file || MD5_getMD5Digest(file.fd(), digest.data()) != 0)
        return std::nullopt;
    return digest;
}

/// Applies the action to the kernels and then to the applications, whatever becomes of the first.
bool forBothFiles(const char* firstBank, const char* secondBank, int (*action)(const char*, const char*))
{
    bool succeeded = true;
    for (const char* name : {kKernelFile, kApplicationFile})
        succeeded &= action(joinPath(firstBank, name).c_str(), joinPath(secondBank, name).c_str()) == 0;
    return succeeded;
}

int verifySource(const char* source)
{
    os::printf("Verifying source file '%s' ...", source);
    if (verify(source, false) != 0) {
        os::printf("MD5 verification failed for '%s' - Not copied\n", source);
        return -1;
    }
    os::puts("Done");
    return 0;
}

bool copyBank(const char* from, const char* to)
{
    if (bankBoots(from))
        return replacePair({joinPath(from, kKernelFile), joinPath(to, kKernelFile)},
                           {joinPath(from, kApplicationFile), joinPath(to, kApplicationFile)}, copyFiles);
    if (!bankBoots(to))
        return forBothFiles(from, to, copyFiles);

    // The sound half of a damaged release must not displace half of a whole one.
    forBothFiles(from, to, [](const char* source, const char*) { return verifySource(source); });
    return false;
}

bool verifyAll(const char*)
{
    bool succeeded = true;
    int count = 0;
    for (const char* path : verifyList) {
        os::printf("%d) Checking '%s' ...\n", ++count, path);
        succeeded &= verify(path, true) == 0;
        os::printf("\n");
    }
    return succeeded;
}

bool backUp(const char*)
{
    if (!fileExists(kSecondaryBank)) {
        os::printf("Cannot 'stat' the file '%s/'\n", kSecondaryBank);
        if (os::mkdir(kSecondaryBank) != os::kOk) {
            os::printf("Could not create directory: '%s/'\n", kSecondaryBank);
            return false;
        }
    } else if (!isDirectory(kSecondaryBank)) {
        os::printf("ERROR: '%s/' is NOT a directory\n", kSecondaryBank);
        return false;
    }
    return copyBank(kPrimaryBank, kSecondaryBank);
}

bool compareBanks(const char*)
{
    return forBothFiles(kPrimaryBank, kSecondaryBank,
                        [](const char* first, const char* second) { return compareFiles(first, second, true); });
}

bool restore(const char*)
{
    if (!fileExists(kPrimaryBank))
        os::mkdir(kPrimaryBank);
    return copyBank(kSecondaryBank, kPrimaryBank);
}

bool printDigest(const char* path)
{
    const File file = File::forReading(path);
    const auto size = file ? file.size() : std::nullopt;
    if (!size) {
        os::printf("Cannot '%s' the file '%s'\n", file ? "stat" : "open", path);
        return false;
    }
    std::array<std::uint8_t, kDigestSize> digest{};
    if (const int result = MD5_calcDigest(file.fd(), *size, digest.data()); result != 0) {
        os::printf("ERROR: rd:%d\n", result);
        return false;
    }
    os::printf("MD5=[%s]\n", MD5_toString(digest.data()));
    return true;
}

bool verifyOne(const char* path)
{
    os::printf("Checking '%s' ...\n", path);
    return verify(path, true) == 0;
}

struct Action {
    char letter;
    bool (*run)(const char* path);
    bool takesFile;
    CommandStatus failure;
};

constexpr Action kActions[] = {
    {'A', verifyAll, false, 533},  {'B', backUp, false, 534},  {'C', compareBanks, false, 535},
    {'M', printDigest, true, 536}, {'R', restore, false, 537}, {'V', verifyOne, true, 539},
};

} // namespace

CommandStatus aeMD5(const char* switchText, const char* path)
{
    if (!switchText || *switchText == '\0')
        return kCommandError;
    const Action* action = std::ranges::find(kActions, switchLetter(switchText), &Action::letter);
    if (action == std::end(kActions))
        return kInvalidSwitch;
    if (action->takesFile && !path)
        return kMissingFileName;
    return action->run(path) ? kSuccess : action->failure;
}

int compareFiles(const char* first, const char* second, bool verbose)
{
    const auto firstDigest = storedDigest(first, verbose);
    const auto secondDigest = firstDigest ? storedDigest(second, verbose) : std::nullopt;
    if (!secondDigest)
        return -1;
    const bool match = firstDigest == secondDigest;
    if (verbose)
        os::printf("MD5: '%s' - '%s' - %s\n", first, second, match ? "MATCH" : "DO NOT MATCH");
    return match ? 0 : -1;
}

int aeMD5CompareFiles(const char* first, const char* second)
{
    return compareFiles(first, second, false);
}

int verify(const char* path, bool verbose)
{
    const File file = openToRead(path, verbose);
    int fileType = kAnyFileType;
    std::array<std::uint8_t, kDigestSize> digest{};
    if (!file || md5VerifyFileHash(file.fd(), &fileType, path, digest.data()) != 0)
        return -1;

    std::uint32_t attributes = 0;
    MD5_getMD5Attributes(file.fd(), &attributes);
    if (verbose) {
        os::puts("  MD5 Data Block verified:");
        os::printf("  MD5:%s", MD5_toString(digest.data()));
        os::printf("  FileType:%d Attributes:$%04x\n", fileType, attributes);
    }
    return 0;
}

int copyFiles(const char* source, const char* target)
{
    if (verifySource(source) != 0)
        return -1;
    os::printf("Copying '%s' -> '%s' ...", source, target);
    if (!copyOver(source, target)) {
        os::puts("\nError copying file");
        return -1;
    }
    os::printf("Verifying ... ");
    const int result = verify(target, false);
    os::puts(result == 0 ? "Done" : "Verified failed");
    return result;
}

} // namespace korva
