#include "korva8360/version_probes.h"

#include "foundation/serial/port_table.h"
#include "foundation/support/text.h"
#include "korva8360/flash_regions.h"
#include "os/memory.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace korva {
namespace {

constexpr std::size_t kMaxVersionLength = 32;
using VersionText = std::array<char, kMaxVersionLength + 1>;

// The name field of the recovery image's header: the kernel's name, a separator, and the version.
constexpr std::uint32_t kEriNameOffset = 32;
constexpr std::uint32_t kEriNameSize = 32;
constexpr std::string_view kEriKernelName = "Linux-2.6.31.4";

constexpr std::uint32_t kBraxSearchStart = 0xFFF01800;
constexpr std::uint32_t kBraxSearchEnd = 0xFFFFFFFF;
constexpr std::string_view kBraxMarker = "KOR Version";

std::string_view flashText(std::uint32_t address, std::uint32_t length)
{
    const auto* text = reinterpret_cast<const char*>(os::readableMemory(address, length));
    return {text, text ? length : 0};
}

const char* keep(VersionText& buffer, std::string_view version)
{
    setText(buffer, version);
    return buffer.data();
}

} // namespace

const char* korvFindEriVersion()
{
    static VersionText version;
    const std::string_view name = flashText(parametersOf(FlashRegion::eri).base + kEriNameOffset, kEriNameSize);
    return name.starts_with(kEriKernelName) ? keep(version, name.substr(kEriKernelName.size() + 1)) : nullptr;
}

const char* korvFindBraxVersion()
{
    static VersionText version;
    std::string_view rest = flashText(kBraxSearchStart, kBraxSearchEnd - kBraxSearchStart);
    const auto marker = rest.find(kBraxMarker);
    if (marker == std::string_view::npos)
        return nullptr;
    rest.remove_prefix(marker + kBraxMarker.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    rest = rest.substr(0, kMaxVersionLength);
    return keep(version, rest.substr(0, rest.find('\n')));
}

const char* korvFindPmcFpgaVersion()
{
    static VersionText version;
    int major = 0;
    int minor = 0;
    if (sio_getPmcFpgaInfo(&major, &minor) != 0)
        return nullptr;
    return keep(version, formatted("%d.%d", major, minor));
}

} // namespace korva
