#include "installer/package_versions.h"

#include "installer/version_match.h"
#include "korva8360/version_probes.h"
#include "os/board.h"
#include "os/io.h"

#include <string>

namespace korva {
namespace {

constexpr std::size_t kShortWord = 15;
constexpr std::size_t kLongWord = 31;
constexpr std::size_t kShellShownLength = 40;

std::string_view firstWord(std::string_view text, std::size_t longest)
{
    return text.substr(0, std::min(text.find_first_of(kVersionWhiteSpace), longest));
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
    FirmwarePart firmware;
};

Installed compare(const Part& part, const char* installed, std::string_view version, Caller caller)
{
    if (!installed)
        return reportMissing(part.label);
    const std::string_view text = installed;
    show(part.label, caller == Caller::shell ? text.substr(0, kShellShownLength) : firstWord(text, part.longestWord));
    return isSameVersion(part.firmware, text, version) ? Installed::same : Installed::other;
}

} // namespace

Installed VersCompare_Bootrom(std::string_view version, Caller)
{
    constexpr const char* kLabel = "BOOTROM FLASH";
    const char* installed = os::sysBootromVersion();
    if (!installed)
        return reportMissing(kLabel);

    // A development build is shown up to its mark, so that the engineer sees why it is programmed again.
    const std::string_view text = installed;
    const std::size_t mark = text.find(kDevelopmentMark);
    show(kLabel,
         mark != std::string_view::npos ? text.substr(0, mark + kDevelopmentMark.size()) : firstWord(text, kShortWord));
    return isSameVersion(FirmwarePart::bootrom, text, version) ? Installed::same : Installed::other;
}

Installed VersCompare_BRAX(std::string_view version, Caller caller)
{
    return compare({"BRAX FLASH", kLongWord, FirmwarePart::brax}, korvFindBraxVersion(), version, caller);
}

Installed VersCompare_ERI(std::string_view version, Caller caller)
{
    return compare({"ERI FLASH", kLongWord, FirmwarePart::eri}, korvFindEriVersion(), version, caller);
}

Installed VersCompare_PMC_FPGA(std::string_view version, Caller caller)
{
    if (const char* installed = korvFindPmcFpgaVersion())
        return compare({"PMC FPGA", kShortWord, FirmwarePart::pmcFpga}, installed, version, caller);
    os::puts("  PMC FPGA version was not found");
    os::puts("  Is the PMC card installed?");
    return Installed::noCard;
}

} // namespace korva
