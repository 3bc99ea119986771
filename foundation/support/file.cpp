#include "foundation/support/file.h"

#include "foundation/support/file_tree.h"
#include "os/files.h"
#include "os/kernel.h"

#include <cerrno>
#include <string>

namespace korva {

std::optional<std::uint32_t> File::size() const
{
    return sizeOfFile(fd_);
}

bool File::readExactly(std::span<std::uint8_t> buffer) const
{
    while (!buffer.empty()) {
        const int count = os::read(fd_, buffer.data(), buffer.size());
        if (count <= 0)
            return false;
        buffer = buffer.subspan(count);
    }
    return true;
}

bool File::write(std::span<const std::uint8_t> data) const
{
    while (!data.empty()) {
        const int count = os::write(fd_, data.data(), data.size());
        if (count <= 0)
            return false;
        data = data.subspan(count);
    }
    return true;
}

bool File::close()
{
    return fd_ >= 0 && os::close(std::exchange(fd_, os::kError)) == os::kOk;
}

bool liesUnder(std::string_view path, std::string_view directory)
{
    if (!path.starts_with(directory))
        return false;
    const std::string_view rest = path.substr(directory.size());
    return rest.starts_with('/') && rest.find("/../") == std::string_view::npos && !rest.ends_with("/..");
}

bool fileExists(const char* path)
{
    os::FileStatus status{};
    return os::stat(path, &status) == os::kOk;
}

bool isDirectory(const char* path)
{
    os::FileStatus status{};
    return os::stat(path, &status) == os::kOk && status.isDirectory;
}

std::optional<std::uint32_t> sizeOfFile(int fd)
{
    os::FileStatus status{};
    if (os::fstat(fd, &status) != os::kOk || status.isDirectory)
        return std::nullopt;
    return status.size;
}

std::string joinPath(std::string_view directory, std::string_view name)
{
    return std::string(directory).append(directory.ends_with('/') ? "" : "/").append(name);
}

const char* errorText()
{
    return os::strerror(os::errnoGet());
}

std::optional<Buffer> readFile(const char* path, std::uint32_t limit)
{
    const File file = File::forReading(path);
    const auto size = file ? file.size() : std::nullopt;
    if (!size)
        return std::nullopt;
    if (*size > limit) {
        os::errnoSet(EFBIG);
        return std::nullopt;
    }

    Buffer content(*size);
    if (!content) {
        os::errnoSet(ENOMEM);
        return std::nullopt;
    }
    // A file that ends early leaves no cause of its own.
    os::errnoSet(0);
    if (!file.readExactly(content.bytes())) {
        if (os::errnoGet() == 0)
            os::errnoSet(EIO);
        return std::nullopt;
    }
    return content;
}

bool replaceFile(const char* path, std::span<const std::uint8_t> content)
{
    const std::string temporary = temporaryFor(path);
    File file = File::forWriting(temporary.c_str());
    if (!file)
        return false;
    if (file.write(content) && file.close())
        return promoteTemporary(path);

    file.close();
    discardFile(temporary);
    return false;
}

} // namespace korva
