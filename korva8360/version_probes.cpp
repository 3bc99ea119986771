#include "korva8360/version_probes.h"

#include "foundation/serial/port_table.h"
#include "foundation/support/text.h"
#include "korva8360/flash_regions.h"
#include "korva8360/version_marks.h"
#include "os/memory.h"

#include <array>
#include <string_view>

namespace korva {
namespace {

using VersionText = std::array<char, kMaxVersionLength + 1>;

std::string_view flashText(std::uint32_t address, std::uint32_t length)
{
    const auto* text = reinterpret_cast<const char*>(os::readableMemory(address, length));
    return {text, text ? length : 0};
}

const char* keep(VersionText& buffer, const std::optional<std::string>& version)
{
    if (!version)
        return nullptr;
    setText(buffer, *version);
    return buffer.data();
}

} // namespace

const char* korvFindEriVersion()
{
    static VersionText version;
    return keep(version, eriVersionIn(flashText(parametersOf(FlashRegion::eri).base, kEriHeaderSize)));
}

const char* korvFindBraxVersion()
{
    static VersionText version;
    const std::uint32_t base = parametersOf(FlashRegion::brax).base;
    return keep(version, braxVersionIn(flashText(base, kBraxSearchEnd - base)));
}

const char* korvFindPmcFpgaVersion()
{
    static VersionText version;
    int major = 0;
    int minor = 0;
    if (sio_getPmcFpgaInfo(&major, &minor) != 0)
        return nullptr;
    return keep(version, pmcFpgaVersionText(major, minor));
}

} // namespace korva
