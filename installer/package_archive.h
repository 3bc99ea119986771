/// Reading a boot-flash package: a tar archive with a manifest, under an MD5 trailer. Failures are printed.
#pragma once

#include "foundation/system/command_status.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace korva {

constexpr CommandStatus kPackageNotOpened = 522;
constexpr CommandStatus kPackageDamaged = 523;
constexpr CommandStatus kManifestNotListed = 529;
constexpr CommandStatus kManifestNotOpened = 532;
constexpr CommandStatus kPackageMalformed = 533;
constexpr CommandStatus kMemberNotCreated = 553;
constexpr CommandStatus kMemberNotRead = 554;
constexpr CommandStatus kMemberNotWritten = 555;

/// In upper case, as /ram does not tell the cases apart.
using MemberNames = std::set<std::string, std::less<>>;

/// Verifies the package and writes its members into the directory, and nowhere else: all of them, or those up to
/// `stopMember`. That and `written` may be null.
CommandStatus untarMD5(const char* path, const char* directory, const char* stopMember, MemberNames* written = nullptr);

struct PackageItem {
    std::string file;
    std::string version;
};

struct UnpackedPackage {
    MemberNames members;
    std::map<std::string, PackageItem, std::less<>> items;

    /// Where a member lies now. Nothing for another file, such as one that an earlier package left.
    [[nodiscard]] std::optional<std::string> pathOf(std::string_view member) const;
};

inline constexpr char kUnpackDirectory[] = "/ram/";

/// Unpacks into `kUnpackDirectory`, and reads the manifest.
[[nodiscard]] CommandStatus unpackPackage(const char* path, UnpackedPackage* package);
/// Prints the manifest.
CommandStatus listPackage(const char* path);

} // namespace korva
