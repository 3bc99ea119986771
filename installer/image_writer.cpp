#include "installer/image_writer.h"

#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "installer/firmware_files.h"
#include "os/files.h"

#include <algorithm>
#include <limits>

namespace korva {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kChunkSize = 256 * 1024;
constexpr int kTicksPerChunk = 10;

bool isInOnlyBootingBank(std::string_view path)
{
    const std::string_view directory = path.substr(0, path.rfind('/'));
    if (directory == kPrimaryBank)
        return !bankBoots(kSecondaryBank) && bankBoots(kPrimaryBank);
    if (directory == kSecondaryBank)
        return !bankBoots(kPrimaryBank) && bankBoots(kSecondaryBank);
    return false;
}

std::uint64_t roomBeside(const char* path)
{
    std::uint32_t room = 0;
    return os::volumeFreeSpace(path, &room) == os::kOk ? room : std::numeric_limits<std::uint32_t>::max();
}

bool reportWriteError(int result)
{
    os::printf("\n ERROR: Error writing file: %d (err: %s)\n", result, errorText());
    return false;
}

bool writeChunks(const File& file, Bytes image)
{
    std::size_t written = 0;
    while (written < image.size()) {
        if (image.size() > kChunkSize) {
            os::printf(".");
            os::taskDelay(kTicksPerChunk);
        }
        const int wanted = std::min(kChunkSize, image.size() - written);
        const int result = os::write(file.fd(), image.data() + written, wanted);
        if (result < 0)
            return reportWriteError(result);
        if (result != wanted)
            break;
        written += wanted;
    }

    os::printf("\n    Wrote %zu bytes\n", written);
    if (written < image.size())
        os::printf("    ERROR: Incorrect number of bytes written: wrote:%zu size:%zu\n", written, image.size());
    return written == image.size();
}

bool writeAndReadBack(Bytes image, const std::string& target, const char* shownPath)
{
    File file = File::forWriting(target.c_str());
    if (!file) {
        os::printf("\n   ERROR: Could not open file '%s'\n", shownPath);
        return false;
    }
    os::printf("\n    Writing to file '%s' ", shownPath);
    os::taskDelay(kTicksPerChunk);
    os::errnoSet(0);
    if (!writeChunks(file, image))
        return false;
    return (file.close() && os::commit(shownPath) == os::kOk && fileHolds(target, image)) ||
           reportWriteError(os::kError);
}

} // namespace

bool mustOverwrite(const char* path, std::size_t length)
{
    os::FileStatus old{};
    const std::uint64_t room = roomBeside(path);
    return room < length && os::stat(path, &old) == os::kOk && room + old.size >= length && !isInOnlyBootingBank(path);
}

bool copyOver(const char* source, const char* target)
{
    discardFile(temporaryFor(target));
    os::FileStatus status{};
    if (os::stat(source, &status) == os::kOk && mustOverwrite(target, status.size))
        return copyInPlace(source, target) && os::commit(target) == os::kOk;
    return copyAtomically(source, target);
}

bool replacePair(const FileCopy& first, const FileCopy& second, int (*copy)(const char*, const char*))
{
    // Each file verifies by itself, so the boot ROM would start the halves of two releases.
    if (!sameTree(first.source, first.target) && !sameTree(second.source, second.target)) {
        if (!deleteTree(second.target) || os::commit(second.target.c_str()) != os::kOk) {
            os::printf("ERROR: Could not delete '%s' (%s)\n", second.target.c_str(), errorText());
            return false;
        }
    }
    return copy(first.source.c_str(), first.target.c_str()) == 0 &&
           copy(second.source.c_str(), second.target.c_str()) == 0;
}

int writeTableToFile(const std::uint8_t* data, std::size_t length, const char* path)
{
    const Bytes image(data, length);
    const std::string temporary = temporaryFor(path);
    // What an interrupted run left takes up room.
    discardFile(temporary);
    // That run may also have finished this file, which may by now be in the only bank that boots.
    if (roomBeside(path) < length && fileHolds(path, image))
        return 0;
    if (mustOverwrite(path, length))
        return writeAndReadBack(image, path, path) ? 0 : -1;

    if (!writeAndReadBack(image, temporary, path)) {
        discardFile(temporary);
        return -1;
    }
    return promoteTemporary(path) || reportWriteError(os::kError) ? 0 : -1;
}

} // namespace korva
