/// An open descriptor that closes itself, and whole-file reading and writing.
#pragma once

#include "foundation/memory/heap.h"
#include "os/io.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace korva {

class File {
public:
    File() = default;
    File(const char* path, int flags) : fd_(os::open(path, flags)) {}
    File(File&& other) noexcept : fd_(std::exchange(other.fd_, os::kError)) {}
    File& operator=(File&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~File() { close(); }

    static File forReading(const char* path) { return {path, os::kReadOnly}; }
    /// Creates the file, or empties it.
    static File forWriting(const char* path) { return {path, os::kWriteOnly | os::kCreate | os::kTruncate}; }

    explicit operator bool() const { return fd_ >= 0; }
    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] std::optional<std::uint32_t> size() const;

    /// True when the buffer was filled.
    [[nodiscard]] bool readExactly(std::span<std::uint8_t> buffer) const;
    /// True when every byte was written.
    [[nodiscard]] bool write(std::span<const std::uint8_t> data) const;
    [[nodiscard]] bool write(std::string_view text) const { return write(bytesOf(text)); }
    /// Leaves the error number alone unless closing fails.
    bool close();

private:
    int fd_ = os::kError;
};

/// Whether the path names something below the directory, without any ".." on the way.
bool liesUnder(std::string_view path, std::string_view directory);

bool fileExists(const char* path);
bool isDirectory(const char* path);
std::optional<std::uint32_t> sizeOfFile(int fd);
/// With one "/" between them, whether or not the directory ends in one.
std::string joinPath(std::string_view directory, std::string_view name);
/// The text of the caller's error number.
const char* errorText();

/// Nothing when the file cannot be read whole or holds more than `limit` bytes (EFBIG), with the cause in errno.
[[nodiscard]] std::optional<Buffer> readFile(const char* path, std::uint32_t limit);
/// Replaces a file so that a failure or a power cut leaves either the old content or the new.
[[nodiscard]] bool replaceFile(const char* path, std::span<const std::uint8_t> content);

} // namespace korva
