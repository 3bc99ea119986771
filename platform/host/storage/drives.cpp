// TrueFFS and the two file systems, as far as mounting, formatting and checking go.
#include "os/files.h"
#include "os/flash.h"
#include "platform/host/kernel/scheduler.h"
#include "platform/host/storage/volumes.h"

#include <array>

namespace os {

int noOfDrives = 0;

namespace {

using host::fail;
using host::Format;
using host::Volume;

constexpr std::uint32_t kFlashType = 0x1B64;

// The flash layer's errors.
constexpr int flBadDriveHandle = 9;
constexpr int flWriteFault = 29;
constexpr int flUnknownMedia = 27;

Volume* enterDrive(int drive)
{
    host::schedulingPoint();
    return host::volumeOfDrive(drive);
}

/// Null, with the error number set, unless a flash volume is mounted there.
Volume* enterMountPoint(const char* mountPoint)
{
    host::schedulingPoint();
    const auto place = host::locate(mountPoint);
    if (place && place->isRoot && !place->volume->inRam())
        return place->volume;
    fail(ENODEV);
    return nullptr;
}

int makeFileSystem(const char* mountPoint, Format format)
{
    Volume* volume = enterMountPoint(mountPoint);
    if (!volume)
        return kError;
    if (volume->formatFails())
        return fail(EIO);
    volume->reformat(format, Format::noFileSystem);
    return kOk;
}

int checkFileSystem(const char* mountPoint, Format format)
{
    const Volume* volume = enterMountPoint(mountPoint);
    return !volume ? kError : volume->format() == format ? kOk : fail(EINVAL);
}

} // namespace

FLSocket* flSocketOf(int drive)
{
    static std::array<FLSocket, kMaxTffsDrives> sockets;
    return drive >= 0 && drive < kMaxTffsDrives ? &sockets[drive] : nullptr;
}

int f2xFlashMtdIdentify(FLSocket* socket)
{
    return socket->serialNo == sysFlashGid || socket->serialNo == sysFlashGid1 ? flOK : flUnknownMedia;
}

int mountFTL(int drive)
{
    Volume* volume = enterDrive(drive);
    return !volume ? flBadDriveHandle : volume->mount() ? flOK : flUnknownMedia;
}

int formatFTL(int drive)
{
    Volume* volume = enterDrive(drive);
    if (!volume)
        return flBadDriveHandle;
    if (volume->formatFails())
        return flWriteFault;
    volume->dismount();
    volume->reformat(Format::noFileSystem, Format::erased);
    return flOK;
}

int usrTffsConfig(int drive, const char* mountPoint)
{
    const Volume* volume = host::volumeOfDrive(drive);
    if (volume && (!mountPoint || mountPoint != '/' + volume->name()))
        return fail(EINVAL);
    return mountFTL(drive) == flOK ? kOk : fail(ENODEV);
}

int tffsDismount(int drive)
{
    Volume* volume = enterDrive(drive);
    if (!volume)
        return fail(ENODEV);
    volume->dismount();
    return kOk;
}

int tffsDevFormat(int drive)
{
    const int status = formatFTL(drive);
    return status == flOK ? kOk : fail(status == flWriteFault ? EIO : ENODEV);
}

int tffsRawio(int drive, PhysicalInfo* info)
{
    const Volume* volume = enterDrive(drive);
    if (!volume)
        return flBadDriveHandle;
    *info = {kFlashType, host::kVolumeBlockSize, volume->mediaSize()};
    return flOK;
}

int hrfsFormat(const char* mountPoint)
{
    return makeFileSystem(mountPoint, Format::hrfs);
}

int hrfsChkDsk(const char* mountPoint, int /*verbosity*/, int /*flags*/)
{
    return checkFileSystem(mountPoint, Format::hrfs);
}

int dosFsVolFormat(const char* mountPoint, int /*options*/)
{
    return makeFileSystem(mountPoint, Format::dosFs);
}

int chkdsk(const char* mountPoint, int /*repairLevel*/, int /*verbosity*/)
{
    return checkFileSystem(mountPoint, Format::dosFs);
}

} // namespace os
