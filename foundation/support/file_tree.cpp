#include "foundation/support/file_tree.h"

#include "foundation/support/file.h"
#include "os/files.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace korva {
namespace {

constexpr std::size_t kPieceSize = 64 * 1024;

using Names = std::vector<std::string>;

std::optional<Names> namesIn(const std::string& directory)
{
    Names names;
    if (os::listDirectory(directory.c_str(), &names) != os::kOk)
        return std::nullopt;
    return names;
}

/// Whether the file has that size, and `matches` accepts each of its pieces in turn.
template <typename Test>
bool everyPiece(const std::string& path, std::size_t size, Test matches)
{
    const File file = File::forReading(path.c_str());
    const Buffer buffer(kPieceSize);
    if (!file || !buffer || file.size() != size)
        return false;

    for (std::size_t offset = 0; offset < size; offset += kPieceSize) {
        const auto piece = buffer.bytes().first(std::min(kPieceSize, size - offset));
        if (!file.readExactly(piece) || !matches(piece, offset))
            return false;
    }
    return true;
}

bool sameFile(const std::string& first, const std::string& second)
{
    const File other = File::forReading(second.c_str());
    const Buffer buffer(kPieceSize);
    const auto size = other ? other.size() : std::nullopt;
    return size && buffer && everyPiece(first, *size, [&](std::span<const std::uint8_t> piece, std::size_t) {
               return other.readExactly(buffer.bytes().first(piece.size())) &&
                      std::memcmp(piece.data(), buffer.data(), piece.size()) == 0;
           });
}

} // namespace

bool copyInPlace(const std::string& from, const std::string& to)
{
    if (os::copy(from.c_str(), to.c_str()) == os::kOk)
        return true;
    discardFile(to);
    return false;
}

bool copyAtomically(const std::string& from, const std::string& to)
{
    return copyInPlace(from, temporaryFor(to)) && promoteTemporary(to);
}

bool copyTree(const std::string& from, const std::string& to, FileCopier* copyOne)
{
    if (!isDirectory(from.c_str()))
        return copyOne(from, to);

    const auto names = namesIn(from);
    return names && (isDirectory(to.c_str()) || os::mkdir(to.c_str()) == os::kOk) &&
           std::ranges::all_of(*names, [&](const std::string& name) {
               return copyTree(joinPath(from, name), joinPath(to, name), copyOne);
           });
}

bool deleteTree(const std::string& path)
{
    if (!isDirectory(path.c_str()))
        return !fileExists(path.c_str()) || os::unlink(path.c_str()) == os::kOk;

    for (const std::string& name : namesIn(path).value_or(Names{}))
        deleteTree(joinPath(path, name));
    return os::rmdir(path.c_str()) == os::kOk;
}

bool fileHolds(const std::string& path, std::span<const std::uint8_t> content)
{
    return everyPiece(path, content.size(), [&](std::span<const std::uint8_t> piece, std::size_t offset) {
        return std::memcmp(piece.data(), content.data() + offset, piece.size()) == 0;
    });
}

bool sameTree(const std::string& first, const std::string& second)
{
    if (!isDirectory(first.c_str()))
        return !isDirectory(second.c_str()) && sameFile(first, second);

    const auto names = namesIn(first);
    return names && names == namesIn(second) && std::ranges::all_of(*names, [&](const std::string& name) {
               return sameTree(joinPath(first, name), joinPath(second, name));
           });
}

std::string temporaryFor(const std::string& path)
{
    return path + ".new";
}

bool promoteTemporary(const std::string& path)
{
    const std::string temporary = temporaryFor(path);
    if (os::commit(path.c_str()) == os::kOk && os::rename(temporary.c_str(), path.c_str()) == os::kOk)
        return os::commit(path.c_str()) == os::kOk;
    discardFile(temporary);
    return false;
}

void discardFile(const std::string& path)
{
    const int cause = os::errnoGet();
    os::unlink(path.c_str());
    os::commit(path.c_str());
    os::errnoSet(cause);
}

} // namespace korva
