#include "installer/package_archive.h"

#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "foundation/support/text.h"
#include "korva8360/md5_trailer.h"

#include <algorithm>
#include <cerrno>

namespace korva {
namespace {

struct TarHeader {
    char name[100];
    char modeAndOwners[24];
    char size[12]; ///< Octal.
    char rest[376];
};
static_assert(sizeof(TarHeader) == 512);

constexpr int kBlockSize = sizeof(TarHeader);
constexpr std::uint32_t kPieceSize = 16384;

struct Member {
    std::string name;
    std::uint32_t size;
};

/// Nothing at the end of the archive, which an empty member is taken for.
std::optional<Member> memberOf(const TarHeader& header)
{
    std::string_view name = fieldText(header.name);
    const std::uint32_t size = parseUnsigned(trim(fieldText(header.size)), 8).value_or(0);
    if (name.empty() || size == 0)
        return std::nullopt;
    if (name.starts_with("./"))
        name.remove_prefix(2);
    return Member{std::string(name), size};
}

/// An archive that ends early leaves errno as it was, which would read "Success".
const char* shortReadText()
{
    if (os::errnoGet() == 0)
        os::errnoSet(ENODATA);
    return errorText();
}

CommandStatus reportShortMember(int count)
{
    os::printf("Error reading: nbytes:%d errno:%s\n", count, shortReadText());
    return kMemberNotRead;
}

CommandStatus reportNotCreated(const std::string& target)
{
    os::printf("Error opening output file '%s'\n", target.c_str());
    return kMemberNotCreated;
}

CommandStatus readFile(const File& archive, std::uint32_t size, const std::string& target)
{
    const Buffer piece(kPieceSize);
    const File output = piece ? File::forWriting(target.c_str()) : File();
    if (!output)
        return reportNotCreated(target);

    while (size > 0) {
        const int wanted = std::min(size, kPieceSize);
        if (const int count = os::read(archive.fd(), piece.data(), wanted); count != wanted)
            return reportShortMember(count);
        if (const int count = os::write(output.fd(), piece.data(), wanted); count != wanted) {
            os::printf("Error writing '%s'- nbytes:%d errno:%s\n", target.c_str(), count, errorText());
            return kMemberNotWritten;
        }
        size -= wanted;
    }
    return kSuccess;
}

/// An archive that has been verified, and stands at a header.
struct Archive {
    const File& file;
    const char* path;
    std::int64_t length;

    [[nodiscard]] std::int64_t position() const { return os::lseek(file.fd(), 0, os::Whence::current); }
};

CommandStatus extract(const Archive& archive, const Member& member, const char* directory)
{
    const std::string target = joinPath(directory, member.name);
    const bool inDirectory = member.name.find_first_of("/\\") == std::string::npos;
    if (!inDirectory || equalsIgnoringCase(target, archive.path))
        return reportNotCreated(target);

    const std::int64_t available = archive.length - std::int64_t{sizeof(MD5_DataBlock)} - archive.position();
    if (member.size > available)
        return reportShortMember(std::max<int>(available, 0));

    const CommandStatus status = readFile(archive.file, member.size, target);
    if (status == kMemberNotRead || status == kMemberNotWritten)
        discardFile(target);
    return status;
}

/// False when no further header can follow.
bool skipPadding(const Archive& archive)
{
    const std::int64_t next = (archive.position() + kBlockSize - 1) / kBlockSize * kBlockSize;
    if (archive.length - next < kBlockSize) {
        os::printf("untarMD5(83): Not enough:%d\n", static_cast<int>(archive.length - next));
        return false;
    }
    os::lseek(archive.file.fd(), next, os::Whence::start);
    return true;
}

CommandStatus extractMembers(const Archive& archive, const char* directory, const char* stopMember,
                             MemberNames* written)
{
    do {
        TarHeader header{};
        const int count = os::read(archive.file.fd(), &header, sizeof header);
        if (count == 0) {
            os::printf("EOF reached");
            break;
        }
        if (count != kBlockSize) {
            os::printf("Error reading '%s' nbytes:%d errno:%s\n", archive.path, count, shortReadText());
            return kPackageMalformed;
        }
        const auto member = memberOf(header);
        if (!member)
            break;
        if (const CommandStatus status = extract(archive, *member, directory); status != kSuccess)
            return status;
        if (written)
            written->insert(upperCase(member->name));
        if (stopMember && member->name == stopMember)
            break;
    } while (skipPadding(archive));
    return kSuccess;
}

} // namespace

CommandStatus untarMD5(const char* path, const char* directory, const char* stopMember, MemberNames* written)
{
    os::errnoSet(0);
    const File file = File::forReading(path);
    if (!file) {
        os::printf("Cannot open the file '%s' (errno:%s)\n", path, errorText());
        return kPackageNotOpened;
    }
    if (md5VerifyFile(file.fd(), kAnyFileType, path) != 0) {
        os::printf("MD5 check is invalid: '%s'\n", path);
        return kPackageDamaged;
    }
    if (!stopMember)
        os::printf("MD5 check is valid: '%s'\n", path);

    os::lseek(file.fd(), 0, os::Whence::start);
    return extractMembers({file, path, file.size().value_or(0)}, directory, stopMember, written);
}

} // namespace korva
