// The calls on files and directories by name.
#include "os/files.h"

#include "platform/host/kernel/scheduler.h"
#include "platform/host/storage/open_file.h"

#include <algorithm>

namespace os {
namespace {

namespace fs = std::filesystem;
using host::fail;
using host::Place;

constexpr std::size_t kCopyChunkSize = 1024 * 1024;

std::optional<Place> enter(const char* path)
{
    host::schedulingPoint();
    return host::locate(path);
}

int outcome(const std::error_code& error)
{
    return error ? fail(error.value()) : kOk;
}

fs::file_status statusOf(const Place& place)
{
    std::error_code ignored;
    return fs::status(place.hostPath, ignored);
}

/// What a plain file holds; nothing for anything else.
std::uintmax_t bytesOf(const Place& place)
{
    std::error_code error;
    const std::uintmax_t size = fs::is_regular_file(statusOf(place)) ? fs::file_size(place.hostPath, error) : 0;
    return error ? 0 : size;
}

int removeEntry(const char* path, bool directory)
{
    const auto place = enter(path);
    if (!place)
        return kError;
    const fs::file_status status = statusOf(*place);
    if (!fs::exists(status))
        return fail(ENOENT);
    if (fs::is_directory(status) != directory)
        return fail(directory ? ENOTDIR : EISDIR);
    if (place->isRoot)
        return fail(EBUSY);

    host::beginDirectoryChange(*place->volume);
    std::error_code error;
    const std::uintmax_t size = bytesOf(*place);
    fs::remove(place->hostPath, error);
    if (!error) {
        place->volume->entryRemoved(place->hostPath);
        place->volume->bytesStored(-static_cast<std::int64_t>(size));
    }
    return outcome(error);
}

int copyContent(int from, int to, std::uint32_t size)
{
    std::vector<std::uint8_t> chunk(std::min<std::size_t>(size, kCopyChunkSize));
    for (;;) {
        const int length = read(from, chunk.data(), chunk.size());
        if (length <= 0)
            return length;
        if (write(to, chunk.data(), length) != length)
            return kError;
    }
}

void printEntry(const std::string& directory, const std::string& name)
{
    FileStatus status{};
    stat((directory + '/' + name).c_str(), &status);
    printf("%s %10u %s%s\n", status.isDirectory ? "drwxrwxrwx" : "-rw-rw-rw-", status.size, name.c_str(),
           status.isDirectory ? "/" : "");
}

} // namespace

int stat(const char* path, FileStatus* status)
{
    const auto place = enter(path);
    return place ? host::describe(*place->volume, place->hostPath, status) : kError;
}

int unlink(const char* path)
{
    return removeEntry(path, false);
}

int rmdir(const char* path)
{
    return removeEntry(path, true);
}

int rename(const char* from, const char* to)
{
    const auto source = enter(from);
    const auto target = source ? host::locate(to) : std::nullopt;
    if (!source || !target)
        return kError;
    if (source->volume != target->volume)
        return fail(EXDEV);
    if (!fs::exists(statusOf(*source)))
        return fail(ENOENT);
    if (source->isRoot || fs::is_directory(statusOf(*target)))
        return fail(source->isRoot ? EBUSY : EEXIST);

    host::beginDirectoryChange(*source->volume);
    std::error_code error;
    // A file that the rename replaces gives up its bytes; in another letter case the name is still the same file's.
    const std::uintmax_t replaced = source->hostPath != target->hostPath ? bytesOf(*target) : 0;
    fs::rename(source->hostPath, target->hostPath, error);
    if (!error && source->hostPath != target->hostPath) {
        source->volume->entryRemoved(source->hostPath);
        source->volume->entryMade(target->hostPath);
        source->volume->bytesStored(-static_cast<std::int64_t>(replaced));
    }
    return outcome(error);
}

int mkdir(const char* path)
{
    const auto place = enter(path);
    if (!place)
        return kError;
    if (fs::exists(statusOf(*place)))
        return fail(EEXIST);

    host::beginDirectoryChange(*place->volume);
    std::error_code error;
    fs::create_directory(place->hostPath, error);
    if (!error)
        place->volume->entryMade(place->hostPath);
    return outcome(error);
}

int listDirectory(const char* path, std::vector<std::string>* names)
{
    const auto place = enter(path);
    if (!place)
        return kError;
    if (!place->volume->usable())
        return fail(ENODEV);
    std::error_code error;
    names->clear();
    for (const fs::directory_entry& entry : fs::directory_iterator(place->hostPath, error))
        names->push_back(entry.path().filename());
    std::ranges::sort(*names);
    return outcome(error);
}

int copy(const char* from, const char* to)
{
    FileStatus status{};
    if (stat(from, &status) != kOk)
        return kError;
    if (status.isDirectory)
        return fail(EISDIR);
    // Opening the target would empty the source.
    const auto source = host::locate(from);
    if (const auto target = host::locate(to); source && target && source->hostPath == target->hostPath)
        return fail(EINVAL);

    const int input = open(from, kReadOnly);
    const int output = input < 0 ? kError : open(to, kWriteOnly | kCreate | kTruncate);
    const int result = output < 0 ? kError : copyContent(input, output, status.size);
    for (const int fd : {input, output}) {
        if (fd >= 0)
            close(fd);
    }
    return result;
}

int commit(const char* path)
{
    // Every change is durable at once.
    const auto place = enter(path);
    return !place ? kError : place->volume->usable() ? kOk : fail(ENODEV);
}

static int measureVolume(const char* path, std::uint32_t (host::Volume::*measure)() const, std::uint32_t* bytes)
{
    const auto place = enter(path);
    if (!place)
        return kError;
    if (!place->volume->usable())
        return fail(ENODEV);
    *bytes = (place->volume->*measure)();
    return kOk;
}

int volumeFreeSpace(const char* path, std::uint32_t* bytes)
{
    return measureVolume(path, &host::Volume::freeSpace, bytes);
}

int volumeSize(const char* path, std::uint32_t* bytes)
{
    return measureVolume(path, &host::Volume::capacity, bytes);
}

std::string currentDirectory()
{
    return "/tffs0";
}

int ls(const char* path, bool detailed)
{
    const std::string directory = path ? path : ".";
    std::vector<std::string> names;
    if (listDirectory(directory.c_str(), &names) != kOk) {
        printErr("Can't open \"%s\".\n", directory.c_str());
        return kError;
    }
    for (const std::string& name : names) {
        if (detailed)
            printEntry(directory, name);
        else
            puts(name.c_str());
    }
    return kOk;
}

} // namespace os
