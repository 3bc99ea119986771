/*
 * Maps descriptors to streams and routes the I/O calls to them. `open` picks an opener by path and
 * stores the resulting stream in a free slot; the other calls find it again through `streamOf`.
 * Descriptors 0 to 2 are aliases that are first resolved through the running task's own streams
 * and then the console, so their slots in the table are not handed out.
 */
#include "platform/host/io/device.h"
#include "platform/host/kernel/task.h"

#include <algorithm>
#include <cerrno>

namespace host {
namespace {

constexpr int kStandardStreams = 3;

/// What is written before there is a console.
struct Nowhere : Stream {
    int write(std::span<const std::uint8_t> data) override { return static_cast<int>(data.size()); }
};

struct IoSystem {
    std::map<std::string, Opener> devices;
    Opener fileOpener;
    std::array<std::shared_ptr<Stream>, os::kMaxFiles> streams;
    int console = os::kError;
};
// Never destroyed: when the program ends, streams are left as they are.
IoSystem& io = *new IoSystem;

bool isStandard(int fd)
{
    return fd >= 0 && fd < kStandardStreams;
}

int resolve(int fd)
{
    return isStandard(fd) ? os::ioTaskStdGet(os::TaskId::none, fd) : fd;
}

/// The frame of every call on a descriptor.
template <typename Call>
int withStream(int fd, Call call)
{
    schedulingPoint();
    const std::shared_ptr<Stream> stream = streamOf(fd);
    const int result = stream ? call(*stream) : fail(EBADF);
    reschedule();
    return result;
}

} // namespace

int Stream::read(std::span<std::uint8_t>)
{
    return fail(ENOTSUP);
}

int Stream::write(std::span<const std::uint8_t>)
{
    return fail(ENOTSUP);
}

int Stream::seek(int, os::Whence)
{
    return fail(ENOTSUP);
}

int Stream::select(int)
{
    return fail(ENOTSUP);
}

int Stream::ioctl(int, std::intptr_t)
{
    return fail(ENOTSUP);
}

bool addDevice(const std::string& name, Opener opener)
{
    return io.devices.emplace(name, std::move(opener)).second;
}

void removeDevice(const std::string& name)
{
    io.devices.erase(name);
}

void setFileOpener(Opener opener)
{
    io.fileOpener = std::move(opener);
}

// Takes the stream over, which must not be null. When no slot is free it is closed here, so the
// caller has nothing to clean up.
int addDescriptor(std::shared_ptr<Stream> stream)
{
    const auto slot = std::find(io.streams.begin() + kStandardStreams, io.streams.end(), nullptr);
    if (slot == io.streams.end()) {
        stream->close();
        return fail(EMFILE);
    }
    *slot = std::move(stream);
    return static_cast<int>(slot - io.streams.begin());
}

std::shared_ptr<Stream> streamOf(int fd)
{
    const int resolved = resolve(fd);
    if (isStandard(fd) && resolved == os::kError && io.console == os::kError)
        return std::make_shared<Nowhere>();
    return resolved >= 0 && resolved < os::kMaxFiles ? io.streams[resolved] : nullptr;
}

void setConsole(int fd)
{
    io.console = fd;
}

} // namespace host

using namespace host;

int os::open(const char* path, int flags)
{
    schedulingPoint();
    if (!path)
        return fail(EINVAL);
    // Device names match the whole path. Whatever matches none goes to the file opener.
    const auto device = io.devices.find(path);
    // A copy, so that the opener outlives a removal of its device while it runs.
    const Opener opener = device != io.devices.end() ? device->second : io.fileOpener;
    if (!opener)
        return fail(ENOENT);
    std::shared_ptr<Stream> stream = opener(path, flags);
    // No error code is set for a null stream: reporting the reason is left to the opener.
    return stream ? addDescriptor(std::move(stream)) : kError;
}

int os::close(int fd)
{
    // Closing a standard descriptor closes what it stands for. Without a console that is nothing,
    // and the call fails with `EBADF`.
    const int resolved = resolve(fd);
    return withStream(resolved, [&](Stream& stream) {
        // The slot is emptied before the stream closes, so that nobody can find a half-closed
        // stream. `withStream` still holds it, and the slot stays free even if closing fails.
        io.streams[resolved] = nullptr;
        return stream.close();
    });
}

int os::read(int fd, void* buffer, std::size_t capacity)
{
    return withStream(fd, [&](Stream& stream) { return stream.read({static_cast<std::uint8_t*>(buffer), capacity}); });
}

int os::write(int fd, const void* data, std::size_t length)
{
    return withStream(fd, [&](Stream& stream) {
        return stream.write({static_cast<const std::uint8_t*>(data), length});
    });
}

int os::lseek(int fd, int offset, Whence whence)
{
    return withStream(fd, [&](Stream& stream) { return stream.seek(offset, whence); });
}

int os::select(int fd, int timeoutTicks)
{
    return withStream(fd, [&](Stream& stream) { return stream.select(timeoutTicks); });
}

int os::ioctl(int fd, int request, std::intptr_t argument)
{
    return withStream(fd, [&](Stream& stream) { return stream.ioctl(request, argument); });
}

bool os::iosDevExists(const char* name)
{
    return io.devices.contains(name);
}

int os::ioTaskStdGet(TaskId id, int stream)
{
    if (!isStandard(stream))
        return fail(EINVAL);
    // With no task running there are no streams to ask, and the console stands in.
    if (id == TaskId::none && !currentTask())
        return io.console;
    const Task* task = findTask(id);
    // A stream the task has not set follows the console, including a later change of it.
    return task ? task->streams[stream].value_or(io.console) : kError;
}

void os::ioTaskStdSet(TaskId id, int stream, int fd)
{
    if (Task* task = findTask(id); task && isStandard(stream))
        task->streams[stream] = resolve(fd);
}

int os::consoleFd()
{
    return io.console;
}
