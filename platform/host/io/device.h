/// What stands behind the descriptors of "os/io.h". Calls return what those do, and report errors through `fail`.
#pragma once

#include "os/io.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace host {

/// An open file or device. What a kind of stream does not support fails with ENOTSUP.
///
/// A task that is deleted inside a call never returns from it, so a stream may outlive its descriptor for good. Give
/// back what others need in `close`, not in the destructor.
class Stream {
public:
    virtual ~Stream() = default;

    virtual int read(std::span<std::uint8_t> buffer);
    virtual int write(std::span<const std::uint8_t> data);
    virtual int seek(int offset, os::Whence whence);
    virtual int select(int timeoutTicks);
    virtual int ioctl(int request, std::intptr_t argument);
    /// Must release the tasks that wait in the other calls.
    virtual int close() { return os::kOk; }
};

/// Returns null, with the error number set, when it cannot open the path.
using Opener = std::function<std::shared_ptr<Stream>(const std::string& path, int flags)>;

/// False when the name is taken.
bool addDevice(const std::string& name, Opener opener);
void removeDevice(const std::string& name);
/// Opens every path that is not a device's name.
void setFileOpener(Opener opener);

/// A new descriptor for a stream that has no name, or `os::kError`.
int addDescriptor(std::shared_ptr<Stream> stream);
/// Null for a descriptor that is not open. 0 to 2 are the calling task's.
std::shared_ptr<Stream> streamOf(int fd);

/// Makes a descriptor the console. Until then, output goes nowhere.
void setConsole(int fd);

} // namespace host
