#include "korva8360/volumes.h"

#include "foundation/support/file.h"
#include "korva8360/flash_regions.h"
#include "os/files.h"

namespace korva {
namespace {

constexpr int kFormatAttempts = 3;
constexpr int kTicksBetweenAttempts = 100;

/// How the shell's formatter and the installer's differ.
struct Formatter {
    const char* lead;
    const char* firstStep;
    bool dismountsFirst;
    int dosOptions;
};
constexpr int kDosDefaults = 0;
constexpr int kDosCleanBootBlock = 2;
constexpr Formatter kShellFormatter{"", "* Steps 1 of 3) TFFS Formatting (*This takes approximately 7 minutes)...",
                                    false, kDosDefaults};
constexpr Formatter kInstallerFormatter{"\n", "* Steps 1 of 3) TFFS Formatting...", true, kDosCleanBootBlock};

bool formatTranslationLayer(const Formatter& formatter, int drive, const char* mountPoint)
{
    for (int attempt = 1; attempt <= kFormatAttempts; ++attempt) {
        if (attempt > 1)
            os::taskDelay(kTicksBetweenAttempts);
        if (formatter.dismountsFirst)
            os::tffsDismount(drive);
        os::errnoSet(0);
        os::puts(formatter.firstStep);
        if (os::tffsDevFormat(drive) == os::kOk)
            return true;
        os::printf("Error formatting volume (%s). Trying again..\n", errorText());
    }
    os::printf("\nWARNING: Error formatting volume '%s'\n", mountPoint);
    return false;
}

bool mount(int drive, const char* mountPoint)
{
    os::printf("* Steps 2 of 3) Mounting '%s'...\n", mountPoint);
    if (os::usrTffsConfig(drive, mountPoint) == os::kOk)
        return true;
    os::printf("Error mounting volume (%s) - exit\n", errorText());
    return false;
}

bool makeFileSystem(const Formatter& formatter, const char* mountPoint, int format)
{
    os::printf("* Steps 3 of 3) %s Formatting ...\n", formatLabel(format));
    const int result =
        format == kFormatHrfs ? os::hrfsFormat(mountPoint) : os::dosFsVolFormat(mountPoint, formatter.dosOptions);
    if (result != os::kOk)
        os::printf("Error formatting for %s - exit\n", formatLabel(format));
    return result == os::kOk;
}

int checkFileSystem(const char* mountPoint, int format)
{
    constexpr int kVerbose = 1;
    constexpr int kNoFlags = 0;
    os::printf("%s Disk Check ...\n", formatLabel(format));
    const int result =
        format == kFormatHrfs ? os::hrfsChkDsk(mountPoint, kVerbose, kNoFlags) : checkDosVolume(mountPoint);
    return result == os::kOk ? 0 : -1;
}

bool isFormat(int format)
{
    if (format == kFormatHrfs || format == kFormatDos)
        return true;
    os::printf("ERROR: Invalid File System format specifier (%d)\n", format);
    return false;
}

int formatVolume(const Formatter& formatter, int drive, const char* mountPoint, int format, int check)
{
    os::printf("%sReformatting '%s'...\n", formatter.lead, mountPoint);
    if (isFormat(format) && formatTranslationLayer(formatter, drive, mountPoint) && mount(drive, mountPoint) &&
        makeFileSystem(formatter, mountPoint, format))
        return check == 1 ? checkFileSystem(mountPoint, format) : 0;

    os::printf("WARNING: '%s' is not usable\n", mountPoint);
    return -1;
}

int createUserVolume(const Formatter& formatter, int eraseFirst, int format)
{
    if (eraseFirst && eraseVolume(kUserDrive) != 0)
        return -1;
    return formatVolume(formatter, kUserDrive, korvaUserVolumeName, format, 1);
}

void f2xRegionEraseCallBack(os::F2xEraseEvent event, std::uint32_t offset, std::uint32_t blockSize,
                            std::uint32_t regionSize)
{
    constexpr int kBlocksPerLine = 4;
    constexpr int kTicksToPrint = 10;
    static int block;

    switch (event) {
    case os::F2xEraseEvent::started:
        block = 1;
        os::printf("Erasing %u blocks.", regionSize / blockSize);
        return;
    case os::F2xEraseEvent::blockErased:
        if (block % kBlocksPerLine == 1)
            os::printf("\n%3d) %6uK", block, offset / 1024);
        else
            os::printf("  %6uK", offset / 1024);
        ++block;
        break;
    case os::F2xEraseEvent::finished:
        os::puts("\nErase Complete.");
        break;
    }
    os::taskDelay(kTicksToPrint);
}

} // namespace

int korvaFormatVolume(int drive, const char* mountPoint, int format, int check)
{
    return formatVolume(kShellFormatter, drive, mountPoint, format, check);
}

int aeFormatVolume(int drive, const char* mountPoint, int format, int check)
{
    return formatVolume(kInstallerFormatter, drive, mountPoint, format, check);
}

int korvaFormatVolume_UserHrfs()
{
    return korvaCreateUserVolume(0);
}

int aeFormatVolume_UserHrfs()
{
    return aeCreateUserVolume(0, kFormatHrfs);
}

int korvaCreateUserVolume(int eraseFirst)
{
    return createUserVolume(kShellFormatter, eraseFirst, kFormatHrfs);
}

int aeCreateUserVolume(int eraseFirst, int format)
{
    return createUserVolume(kInstallerFormatter, eraseFirst, format);
}

int eraseVolume(int drive)
{
    const os::F2xGroup* group = drive == kUserDrive ? os::sysFlashGid1 : os::sysFlashGid;
    return korvaFlashErase(nullptr, group, 0, f2xRegionEraseCallBack) == os::kOk ? 0 : -1;
}

} // namespace korva
