// Examining the volumes. Formatting them is in volume_format.cpp.
#include "korva8360/volumes.h"

#include "foundation/support/file.h"
#include "foundation/support/revision.h"
#include "os/board.h"
#include "os/files.h"

#include <cerrno>
#include <string_view>

namespace korva {
namespace {

constexpr int kMountAttempts = 3;
constexpr int kTicksBetweenMounts = 100;
constexpr int kMebibyte = 1024 * 1024;

constexpr int kQuietHrfsCheck = 0;
constexpr int kHrfsCheckFlags = 2;

void mountUserVolume()
{
    os::printf("\nMounting '%s'...", korvaUserVolumeName);
    for (int attempt = 1; os::usrTffsConfig(kUserDrive, korvaUserVolumeName) != os::kOk; ++attempt) {
        os::printf("\nWARNING: Mounting '%s' failed: (%s)\n", korvaUserVolumeName, errorText());
        if (attempt == kMountAttempts)
            return;
        os::puts("Trying again...\n");
        os::printf("Mounting '%s'...", korvaUserVolumeName);
        os::taskDelay(kTicksBetweenMounts);
    }
}

bool userVolumeHasItsSize()
{
    std::uint32_t unitSize = 0;
    std::uint32_t mediaSize = 0;
    if (korvaGetUserVolumeSize(&unitSize, &mediaSize) != 0) {
        os::printf("\nERROR: Could not get '%s' volume size.\n", korvaUserVolumeName);
        return false;
    }
    if (mediaSize != kUserVolumeSize)
        os::printf("\nWarning: Incorrect volume size: %u expecting %u\n", mediaSize / kMebibyte,
                   kUserVolumeSize / kMebibyte);
    return mediaSize == kUserVolumeSize;
}

bool userFileSystemIsSound()
{
    os::FileStatus status{};
    if (os::stat(korvaUserVolumeName, &status) != os::kOk) {
        os::printf("\nERROR: Cannot 'stat' '%s'\n", korvaUserVolumeName);
        return false;
    }
    if (!status.volumeFormat) {
        os::printf("\nERROR: 'volFmt' NOT set for '%s'\n", korvaUserVolumeName);
        return false;
    }
    const std::string_view format = status.volumeFormat;
    if (format != kHrfsFormatName && format != kDosFormatName) {
        os::printf("\nERROR: Invalid volFmt[%s] for '%s'\n", status.volumeFormat, korvaUserVolumeName);
        return false;
    }

    const int result = format == kHrfsFormatName ? os::hrfsChkDsk(korvaUserVolumeName, kQuietHrfsCheck, kHrfsCheckFlags)
                                                 : checkDosVolume(korvaUserVolumeName);
    if (result != os::kOk)
        os::printf("\nWarning: Operation '[%s]hrfsChkDsk()/chkdsk()' failed: (%s)\n", status.volumeFormat, errorText());
    return result == os::kOk;
}

} // namespace

int checkDosVolume(const char* mountPoint)
{
    constexpr int kCheckOnly = 1;
    constexpr int kVerbosity = 0x200;
    return os::chkdsk(mountPoint, kCheckOnly, kVerbosity);
}

bool hasFileSystem(const char* volume)
{
    os::FileStatus status{};
    if (os::stat(volume, &status) != os::kOk || !status.volumeFormat)
        return false;
    const std::string_view format = status.volumeFormat;
    return format == kHrfsFormatName || format == kDosFormatName;
}

int korvaValidateUserVolume()
{
    if (!hasFileSystem(korvaUserVolumeName))
        return 0;

    const std::string path = joinPath(korvaUserVolumeName, "test.txt");
    os::errnoSet(0);
    File file = File::forWriting(path.c_str());
    // A full volume is still the one that holds the customer's files.
    const bool valid = (file && file.write(path)) || os::errnoGet() == ENOSPC;
    if (file) {
        file.close();
        os::commit(korvaUserVolumeName);
        os::unlink(path.c_str());
        os::commit(korvaUserVolumeName);
    }
    return valid;
}

int aeValidateUserVolume()
{
    return korvaValidateUserVolume();
}

int aeSniffVxworksVer()
{
    return korvaValidateUserVolume();
}

int verifyUserVolume()
{
    mountUserVolume();
    if (!korvaValidateUserVolume()) {
        warnOfInvalidUserVolume();
        return -1;
    }
    return userVolumeHasItsSize() && userFileSystemIsSound() ? 0 : -1;
}

void warnOfInvalidUserVolume()
{
    os::printf("\n*****WARNING: Volume '%s' is not valid\n\n", korvaUserVolumeName);
}

int korvaGetUserVolumeSize(std::uint32_t* unitSize, std::uint32_t* mediaSize)
{
    os::PhysicalInfo info{};
    if (os::tffsRawio(kUserDrive, &info) != 0)
        return -1;
    *unitSize = info.unitSize;
    *mediaSize = info.mediaSize;
    return 0;
}

int aeGetUserVolumeSize(std::uint32_t* unitSize, std::uint32_t* mediaSize)
{
    return korvaGetUserVolumeSize(unitSize, mediaSize);
}

int korvaCompareBootromVersion(const char* version)
{
    const char* running = os::sysBootromVersion();
    return running && std::is_gteq(compareRevisions(running, version)) ? 0 : -1;
}

int aeCompareBootromVersion(const char* version)
{
    return korvaCompareBootromVersion(version);
}

int korvaTestBootromVersion()
{
    if (korvaCompareBootromVersion(kFirstHrfsBootrom) == 0)
        return 1;
    os::puts("\n** NOTICE **");
    os::printf("  The current BootROM does NOT support HRFS nor booting from '%s'.\n", korvaUserVolumeName);
    os::printf("  Upgraded the BootROM to at least version '%s'\n\n", kFirstHrfsBootrom);
    return 0;
}

int aeTestBootromVersion()
{
    return korvaTestBootromVersion();
}

} // namespace korva
