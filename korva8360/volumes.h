/// The flash volumes: /tffs0 holds the firmware, /user the customer's files and the recovery journal.
///
/// Unless they say otherwise the routines return 0 or -1, and print their progress and errors. The `ae` names are the
/// installer's.
#pragma once

#include <cstdint>

namespace korva {

inline constexpr char korvaTffsVolumeName[] = "/tffs0";
inline constexpr char korvaUserVolumeName[] = "/user";
inline constexpr char aeRamVolumeName[] = "/ram";

constexpr int kFirmwareDrive = 0;
constexpr int kUserDrive = 1;
constexpr std::uint32_t kUserVolumeSize = 96 * 1024 * 1024;

// What the formatting routines take.
constexpr int kFormatHrfs = 1;
constexpr int kFormatDos = 2;

constexpr const char* formatLabel(int format)
{
    return format == kFormatHrfs ? "HRFS" : "DOS";
}

// What `os::stat` reports.
inline constexpr char kHrfsFormatName[] = "VNCIO";
inline constexpr char kDosFormatName[] = "DOSFS";

/// Whether the volume is mounted with one of the two formats.
[[nodiscard]] bool hasFileSystem(const char* volume);
/// 1 when /user has a file system and can be written to, or could if it were not full; else 0.
int korvaValidateUserVolume();
int aeValidateUserVolume();
int aeSniffVxworksVer();
/// Mounts /user and checks its size and its file system.
int verifyUserVolume();
void warnOfInvalidUserVolume();
/// Checks a dosFs volume without repairing it.
int checkDosVolume(const char* mountPoint);

int korvaGetUserVolumeSize(std::uint32_t* unitSize, std::uint32_t* mediaSize);
int aeGetUserVolumeSize(std::uint32_t* unitSize, std::uint32_t* mediaSize);

/// Destroys the volume's files. With `check` 1 the new file system is checked.
int korvaFormatVolume(int drive, const char* mountPoint, int format, int check);
int aeFormatVolume(int drive, const char* mountPoint, int format, int check);
int korvaFormatVolume_UserHrfs();
int aeFormatVolume_UserHrfs();
int korvaCreateUserVolume(int eraseFirst);
int aeCreateUserVolume(int eraseFirst, int format);
/// Erases the flash under a drive, showing each block.
int eraseVolume(int drive);

/// 0 when the running boot ROM is at least that version, compared as `compareRevisions` does.
int korvaCompareBootromVersion(const char* version);
int aeCompareBootromVersion(const char* version);
inline constexpr char kFirstHrfsBootrom[] = "1.4/0";
/// 1 when the boot ROM knows HRFS and can boot from /user, else 0 after a notice.
int korvaTestBootromVersion();
int aeTestBootromVersion();

} // namespace korva
