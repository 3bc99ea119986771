#include "korva8360/version_marks.h"

#include "foundation/support/text.h"

#include <algorithm>

namespace korva {
namespace {

// The name field of the recovery image's header: the kernel's name, a separator, and the version.
constexpr std::size_t kEriNameOffset = 32;
constexpr std::size_t kEriNameSize = 32;
constexpr std::string_view kEriKernelName = "Linux-2.6.31.4";

// The boot monitor's first 6 KiB hold no version.
constexpr std::size_t kBraxSearchOffset = 0x1800;
constexpr std::string_view kBraxMarker = "KOR Version";

std::string versionText(std::string_view text)
{
    text = text.substr(0, kMaxVersionLength);
    return std::string(text.substr(0, text.find('\0')));
}

} // namespace

std::optional<std::string> eriVersionIn(std::string_view region)
{
    const std::string_view name = region.substr(std::min(kEriNameOffset, region.size()), kEriNameSize);
    if (!name.starts_with(kEriKernelName))
        return std::nullopt;
    return versionText(name.substr(std::min(kEriKernelName.size() + 1, name.size())));
}

std::optional<std::string> braxVersionIn(std::string_view flash)
{
    std::string_view rest = flash.substr(std::min(kBraxSearchOffset, flash.size()));
    const auto marker = rest.find(kBraxMarker);
    if (marker == std::string_view::npos)
        return std::nullopt;
    rest.remove_prefix(marker + kBraxMarker.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    rest = rest.substr(0, kMaxVersionLength);
    return versionText(rest.substr(0, rest.find('\n')));
}

std::string pmcFpgaVersionText(int major, int minor)
{
    return formatted("%d.%d", major, minor);
}

} // namespace korva
