/// A file of a volume, behind a descriptor.
#pragma once

#include "os/files.h"
#include "platform/host/io/device.h"
#include "platform/host/storage/volumes.h"

namespace host {

/// An `Opener`. A directory can be opened for reading, but not read.
std::shared_ptr<Stream> openFile(const std::string& path, int flags);

/// What `os::stat` tells of a host file that lies on the volume.
int describe(const Volume& volume, const std::filesystem::path& hostPath, os::FileStatus* status);
/// Announces a change to the volume's directories, which a power cut forestalls. /ram has nothing to lose.
void beginDirectoryChange(const Volume& volume);

} // namespace host
