#include "installer/package_versions.h"

#include "korva8360/version_probes.h"
#include "os/board.h"
#include "os/io.h"

#include <string>

namespace korva {
namespace {

constexpr std::string_view kWhiteSpace = " \t\v\r\n\f";
constexpr std::string_view kDevelopmentMark = "(DEVELOPMENT)";
constexpr std::size_t kShortWord = 15;
constexpr std::size_t kLongWord = 31;
constexpr std::size_t kShellShownLength = 40;

std::string_view firstWord(std::string_view text, std::size_t longest)
{
    return text.substr(0, std::min(text.find_first_of(kWhiteSpace), longest));
}

bool beginsWithVersion(std::string_view text, std::string_view version)
{
    return text.starts_with(version) && firstWord(text.substr(version.size()), 1).empty();
}

bool containsVersion(std::string_view text, std::string_view version)
{
    while (!beginsWithVersion(text, version)) {
        const std::size_t gap = text.find_first_of(kWhiteSpace);
        if (gap == std::string_view::npos)
            return false;
        text.remove_prefix(gap + 1);
    }
    return true;
}

void show(const char* label, std::string_view text)
{
    os::printf("  %s version:'%s'\n", label, std::string(text).c_str());
}

Installed reportMissing(const char* label)
{
    os::printf("  %s version was not found (NULL)\n", label);
    return Installed::other;
}

struct Part {
    const char* label;
    std::size_t longestWord;
    bool (*matches)(std::string_view installed, std::string_view version);
};

Installed compare(const Part& part, const char* installed, std::string_view version, Caller caller)
{
    if (!installed)
        return reportMissing(part.label);
    const std::string_view text = installed;
    show(part.label, caller == Caller::shell ? text.substr(0, kShellShownLength) : firstWord(text, part.longestWord));
    return part.matches(text, version) ? Installed::same : Installed::other;
}

} // namespace

Installed VersCompare_Bootrom(std::string_view version, Caller)
{
    constexpr const char* kLabel = "BOOTROM FLASH";
    const char* installed = os::sysBootromVersion();
    if (!installed)
        return reportMissing(kLabel);

    const std::string_view text = installed;
    if (const std::size_t mark = text.find(kDevelopmentMark); mark != std::string_view::npos) {
        show(kLabel, text.substr(0, mark + kDevelopmentMark.size()));
        return Installed::other;
    }
    show(kLabel, firstWord(text, kShortWord));
    return beginsWithVersion(text, version) ? Installed::same : Installed::other;
}

Installed VersCompare_BRAX(std::string_view version, Caller caller)
{
    return compare({"BRAX FLASH", kLongWord, containsVersion}, korvFindBraxVersion(), version, caller);
}

Installed VersCompare_ERI(std::string_view version, Caller caller)
{
    return compare({"ERI FLASH", kLongWord, beginsWithVersion}, korvFindEriVersion(), version, caller);
}

Installed VersCompare_PMC_FPGA(std::string_view version, Caller caller)
{
    if (const char* installed = korvFindPmcFpgaVersion())
        return compare({"PMC FPGA", kShortWord, beginsWithVersion}, installed, version, caller);
    os::puts("  PMC FPGA version was not found");
    os::puts("  Is the PMC card installed?");
    return Installed::noCard;
}

} // namespace korva
