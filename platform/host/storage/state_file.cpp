/*
 * Provides shared mappings, either anonymous or backed by a file in the board's directory, and
 * throws when the host refuses one.
 */
#include "platform/host/storage/state_file.h"

#include "platform/host/board/settings.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

namespace host {
namespace {

std::span<std::uint8_t> map(int fd, std::size_t size, const std::string& what)
{
    void* bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | (fd < 0 ? MAP_ANONYMOUS : 0), fd, 0);
    if (bytes == MAP_FAILED)
        throw std::system_error(errno, std::generic_category(), "cannot map " + what);
    return {static_cast<std::uint8_t*>(bytes), size};
}

} // namespace

std::span<std::uint8_t> sharedMemory(std::size_t size)
{
    return map(-1, size, "shared memory");
}

std::span<std::uint8_t> mapStateFile(const char* name, std::size_t size, std::uint8_t blank)
{
    std::span<std::uint8_t> bytes;
    std::size_t stored = 0;
    if (boardDirectory().empty()) {
        bytes = sharedMemory(size);
    } else {
        const std::filesystem::path path = boardDirectory() / name;
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
        stored = std::min<std::uintmax_t>(std::filesystem::file_size(path), size);
        // The file must reach full size before it is used, because touching mapped pages beyond
        // its end raises SIGBUS.
        if (stored < size)
            std::filesystem::resize_file(path, size);
        bytes = map(fd, size, path.string());
        // The mapping stays valid without the descriptor.
        close(fd);
    }
    // Fresh memory and the extended part of a file already read as zero, so only another blank
    // value needs filling in. Bytes that were stored before are kept.
    if (blank != 0)
        std::memset(bytes.data() + stored, blank, size - stored);
    return bytes;
}

} // namespace host
