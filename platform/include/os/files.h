/// Files and directories on the volumes /tffs0, /user and /ram, and the formatting of the flash volumes.
///
/// Files are opened, read and written through "os/io.h". Calls return `kOk` or `kError` with the error number set.
/// A power cut may tear a write, but a rename, a removal or a new directory happens whole or not at all.
#pragma once

#include "os/io.h"

#include <cstdint>
#include <string>
#include <vector>

namespace os {

struct FileStatus {
    bool isDirectory;
    std::uint32_t size;
    const char* volumeFormat; ///< "VNCIO" on HRFS, "DOSFS" on dosFs, null on a volume without a file system.
};

int stat(const char* path, FileStatus* status);
int fstat(int fd, FileStatus* status);
int unlink(const char* path);
/// Within one volume. A file replaces a file of the new name; a directory replaces nothing.
int rename(const char* from, const char* to);
int mkdir(const char* path);
/// The directory must be empty.
int rmdir(const char* path);
/// The names in a directory, sorted, without "." and "..".
int listDirectory(const char* path, std::vector<std::string>* names);
/// Copies one file. A failure may leave a partial target.
int copy(const char* from, const char* to);
/// Makes the changes to the volume that holds the path durable.
int commit(const char* path);
/// The room left on the volume that holds the path.
int volumeFreeSpace(const char* path, std::uint32_t* bytes);
/// The room that it has when it is empty.
int volumeSize(const char* path, std::uint32_t* bytes);

/// What relative paths start from.
std::string currentDirectory();
/// Prints a directory.
int ls(const char* path, bool detailed);

// Drive 0 carries /tffs0, drive 1 /user.

struct PhysicalInfo {
    std::uint32_t type;
    std::uint32_t unitSize;
    std::uint32_t mediaSize;
};

int usrTffsConfig(int drive, const char* mountPoint);
int tffsDismount(int drive);
/// Formats the drive's translation layer, which destroys its file system.
int tffsDevFormat(int drive);
/// Returns 0 or the flash layer's error, and then leaves `info` alone.
int tffsRawio(int drive, PhysicalInfo* info);

int hrfsFormat(const char* mountPoint);
int hrfsChkDsk(const char* mountPoint, int verbosity, int flags);
int dosFsVolFormat(const char* mountPoint, int options);
int chkdsk(const char* mountPoint, int repairLevel, int verbosity);

} // namespace os
