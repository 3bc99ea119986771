#include "installer/restore.h"

#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "installer/customer_files.h"
#include "korva8360/customer_location.h"
#include "monitor/configuration/config_image.h"
#include "monitor/security/host_keys.h"
#include "monitor/security/passwords.h"
#include "monitor/security/user_management.h"
#include "monitor/upcalls.h"
#include "os/files.h"

namespace korva {
namespace {

constexpr char kConfigurationOnUser[] = "/user/device.shx";
constexpr char kConfigurationOnTffs0[] = "/tffs0/device.shx";
constexpr char kKeysOnRam[] = "/ram/pkey_db";
constexpr std::uint32_t kLargestConfigurationFile = 0x2FD0000;

bool keepsFilesOnUser(int release)
{
    return release > kReleaseWithUserVolume;
}

bool hasPasswordFile(const char* volume)
{
    return fileExists(joinPath(volume, kPasswordStore).c_str());
}

/// Writes the files to /ram from their twins in configuration memory, as far as there are any.
void restoreFromTables(bool showSteps)
{
    const auto show = [&](const char* step) {
        if (showSteps)
            os::puts(step);
    };
    show("\nStep 1: Restoring Q935SHAD Table to /ram/Q935SHAD");
    AE_Password_File_Restore();
    os::mkdir(kKeysOnRam);
    show("\nStep 2: Restoring SSH_RSAS Table to /ram/pkey_db/default_rsa");
    korvaRecoverSSHKeyFile(kRestoreRsaKey);
    show("\nStep 3: Restoring SSH_DSAS Table to /ram/pkey_db/default_dsa");
    korvaRecoverSSHKeyFile(kRestoreDsaKey);
}

bool makeUserVolumeUsable()
{
    if (aeValidateUserVolume())
        return true;
    // A file system that merely takes no writes may hold the only copy of the customer's files.
    if (hasFileSystem(korvaUserVolumeName)) {
        warnOfInvalidUserVolume();
        return false;
    }
    if (korvaFormatVolume_UserHrfs() == 0)
        return true;
    os::puts("Fail to create /user");
    return false;
}

/// Whichever move is made also marks /user as the location: not earlier, or a power cut would hide the files.
bool bringSecurityFilesToUser(int running)
{
    if (!makeUserVolumeUsable())
        return true;

    const bool marked = customerLocation() == korvaUserVolumeName;
    const bool onUser = hasPasswordFile(korvaUserVolumeName);
    const bool onTffs0 = hasPasswordFile(korvaTffsVolumeName);
    if (onUser && keepsFilesOnUser(running))
        return true;
    if (onTffs0 && !(marked && keepsFilesOnUser(running)))
        return aeMoveSecurityFiles_ToUser() == 0;
    // An interrupted update got this far.
    if (onUser && marked)
        return true;

    os::puts("\nRestoring security files to /user...");
    restoreFromTables(false);
    return aeMoveSecurityFiles_BackToUser() == 0;
}

bool bringSecurityFilesToTffs0()
{
    if (hasPasswordFile(korvaTffsVolumeName))
        return true;

    os::puts("Restoring security files...\n");
    restoreFromTables(true);
    os::puts("\nMoving security files to /tffs0...");
    return aeMoveSecurityFiles_BackToTffs0() == 0;
}

void announceMissingConfiguration(const char* path, int target)
{
    constexpr const char* kStars = "******************************************************";
    os::printf("\n\n%s", kStars);
    os::printf("\nConfiguration File '%s' does not exist,\n", path);
    os::printf("Please login to install VER.%03d configuration later!!!\n", target);
    os::printf("\n%s\n", kStars);
}

} // namespace

bool returnConfigurationToTffs0(ReleaseChange change)
{
    if (!keepsFilesOnUser(change.running) || keepsFilesOnUser(change.target) || !fileExists(kConfigurationOnUser))
        return true;

    if (!copyAtomically(kConfigurationOnUser, kConfigurationOnTffs0)) {
        os::printf("ERROR: Error occured copying '%s' (err:%s)\n", kConfigurationOnUser, errorText());
        return false;
    }
    discardFile(kConfigurationOnUser);
    os::printf("\n");
    return true;
}

bool restoreSecurityFiles(ReleaseChange change)
{
    if (keepsFilesOnUser(change.target))
        return bringSecurityFilesToUser(change.running);
    if (change.target == kReleaseWithUserVolume)
        korvaFormatVolume(kUserDrive, korvaUserVolumeName, kFormatHrfs, 0);
    return bringSecurityFilesToTffs0();
}

bool restoreConfiguration(ReleaseChange change)
{
    const bool onUser = keepsFilesOnUser(change.running) && keepsFilesOnUser(change.target);
    const char* path = onUser ? kConfigurationOnUser : kConfigurationOnTffs0;
    if (!fileExists(path)) {
        announceMissingConfiguration(path, change.target);
        return false;
    }
    aeSC(path);
    return true;
}

CommandStatus aeSC(const char* path)
{
    const File file = File::forReading(path);
    if (!file) {
        os::printf("cannot open the file %s\r\n", path);
        return -1;
    }
    const auto size = file.size();
    if (!size)
        return -1;
    if (*size > kLargestConfigurationFile) {
        os::printf("File Size greater than NVRAM size .. SC Command Aborted \n ");
        return -1;
    }

    os::printf("Processing SHX file '%s'\n", path);
    const auto image = readSRecordImage(path);
    if (!image || !isLoadable(*image)) {
        os::printf("\nERROR: '%s' is not a valid configuration - not loaded\n", path);
        return kConfigurationNotLoaded;
    }
    installImage(*image);
    const bool loaded = J685_PostProcessConfig(1) == 0;

    if (AE_Create_Password_Table() != 0)
        os::puts("WARNING: The password table could not be rebuilt");
    AE_korvaUserMnmt(korvaChannelName(), korvaUserName());
    return loaded ? kSuccess : kConfigurationNotLoaded;
}

} // namespace korva
