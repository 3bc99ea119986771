// The manifest inside a package, whose lines read "item=file, version=text".
#include "installer/package_archive.h"

#include "foundation/support/file.h"
#include "foundation/support/text.h"

#include <cerrno>

namespace korva {
namespace {

constexpr char kManifestMember[] = "manifest";
constexpr char kManifestPath[] = "/ram/manifest";
constexpr std::uint32_t kLargestManifest = 1024 * 1024;
constexpr std::size_t kLongestLine = 255;

struct Pair {
    std::string_view name;
    std::string_view value;
};

std::optional<Pair> parsePair(std::string_view& cursor)
{
    const std::string_view name = trim(takeUntil(cursor, '='));
    const std::string_view value = trim(takeUntil(cursor, ','));
    return value.empty() ? std::nullopt : std::optional(Pair{name, value});
}

bool parseLine(std::string_view line, UnpackedPackage* package)
{
    std::string_view cursor = line;
    const auto item = line.size() <= kLongestLine ? parsePair(cursor) : std::nullopt;
    if (!item) {
        os::printf("ERROR: Error parsing file name from manifest line [%s]\n",
                   std::string(line.substr(0, kLongestLine)).c_str());
        return false;
    }
    const auto version = parsePair(cursor);
    if (!version) {
        os::puts("ERROR: Error parsing version number from manifest line");
        return false;
    }
    package->items[std::string(item->name)] = {std::string(item->value), std::string(version->value)};
    return true;
}

std::optional<Buffer> readManifest(const UnpackedPackage& package)
{
    if (package.pathOf(kManifestMember))
        return readFile(kManifestPath, kLargestManifest);
    os::errnoSet(ENOENT);
    return std::nullopt;
}

} // namespace

std::optional<std::string> UnpackedPackage::pathOf(std::string_view member) const
{
    const std::string_view name = member.starts_with("./") ? member.substr(2) : member;
    if (!members.contains(upperCase(name)))
        return std::nullopt;
    return joinPath(kUnpackDirectory, name);
}

CommandStatus unpackPackage(const char* path, UnpackedPackage* package)
{
    if (const CommandStatus status = untarMD5(path, kUnpackDirectory, nullptr, &package->members); status != kSuccess)
        return status;
    const auto manifest = readManifest(*package);
    if (!manifest) {
        os::printf("ERROR: Could not open manifest (%s) (%s)\n", kManifestPath, errorText());
        return kManifestNotOpened;
    }
    for (std::string_view rest = manifest->text(); !rest.empty();) {
        if (!parseLine(takeUntil(rest, '\n'), package))
            return kPackageMalformed;
    }
    return kSuccess;
}

CommandStatus listPackage(const char* path)
{
    UnpackedPackage package;
    if (const CommandStatus status = untarMD5(path, kUnpackDirectory, kManifestMember, &package.members);
        status != kSuccess)
        return status;
    const auto manifest = readManifest(package);
    if (!manifest) {
        os::printf("ERROR: Error opening manifest file ('%s')\n", kManifestPath);
        return kManifestNotListed;
    }
    os::write(os::kStdOut, manifest->data(), manifest->size());
    return kSuccess;
}

} // namespace korva
