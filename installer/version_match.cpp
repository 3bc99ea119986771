#include "installer/version_match.h"

namespace korva {
namespace {

bool beginsWithVersion(std::string_view text, std::string_view version)
{
    return text.starts_with(version) &&
           (text.size() == version.size() || kVersionWhiteSpace.find(text[version.size()]) != std::string_view::npos);
}

bool containsVersion(std::string_view text, std::string_view version)
{
    while (!beginsWithVersion(text, version)) {
        const std::size_t gap = text.find_first_of(kVersionWhiteSpace);
        if (gap == std::string_view::npos)
            return false;
        text.remove_prefix(gap + 1);
    }
    return true;
}

} // namespace

bool isSameVersion(FirmwarePart part, std::string_view installed, std::string_view version)
{
    switch (part) {
    case FirmwarePart::bootrom:
        return installed.find(kDevelopmentMark) == std::string_view::npos && beginsWithVersion(installed, version);
    case FirmwarePart::brax:
        return containsVersion(installed, version);
    case FirmwarePart::eri:
    case FirmwarePart::pmcFpga:
        return beginsWithVersion(installed, version);
    }
    return false;
}

} // namespace korva
