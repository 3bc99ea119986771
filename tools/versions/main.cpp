// Reads an image's version mark as the board and the module will once the image is in place, so that the packer
// refuses an image that would be misread. The image comes on standard input.
//
//     firmware-version kernel                  the board-support revision
//     firmware-version ITEM VERSION            ITEM: bootrom, brax, eri or pmcfpga
//
// Prints the version that is read and exits with one of `Verdict`. Where the image writes that version otherwise, a
// second line gives it as written.
#include "installer/version_match.h"
#include "korva8360/flash_regions.h"
#include "korva8360/version_marks.h"
#include "platform/host/board/firmware_marks.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

enum Verdict {
    kSame = 0,     ///< Or, for a kernel, found.
    kOther = 1,    ///< The module would take it for another version than the one given.
    kNotFound = 2, ///< The module would find no version.
    kBadUsage = 64,
};

constexpr char kErased = '\xFF';

/// The image as its region holds it once programmed, as far as the module reads into it: erased behind the image.
std::string inRegion(std::string image, std::size_t reach)
{
    image.resize(std::max(image.size(), reach), kErased);
    return image;
}

struct Item {
    std::string_view name;
    korva::FirmwarePart part;
    std::optional<std::string> (*read)(const std::string& image);
    std::string (*written)(std::string_view image) = nullptr;
};

std::optional<std::string> bootromVersion(const std::string& image)
{
    std::string version = host::bootromVersionIn(inRegion(image, host::kBootromVersionWindow));
    return version.empty() ? std::nullopt : std::optional(version);
}

std::optional<std::string> braxVersion(const std::string& image)
{
    return korva::braxVersionIn(
        inRegion(image, korva::kBraxSearchEnd - korva::parametersOf(korva::FlashRegion::brax).base));
}

std::optional<std::string> eriVersion(const std::string& image)
{
    return korva::eriVersionIn(inRegion(image, korva::kEriHeaderSize));
}

std::optional<std::string> pmcFpgaVersion(const std::string& image)
{
    const auto version = host::fpgaVersionIn(image);
    return version ? std::optional(korva::pmcFpgaVersionText(version->major, version->minor)) : std::nullopt;
}

constexpr Item kItems[] = {
    {"bootrom", korva::FirmwarePart::bootrom, bootromVersion},
    {"brax", korva::FirmwarePart::brax, braxVersion},
    {"eri", korva::FirmwarePart::eri, eriVersion},
    {"pmcfpga", korva::FirmwarePart::pmcFpga, pmcFpgaVersion, host::fpgaVersionMarkIn},
};

Verdict show(const std::optional<std::string>& version, Verdict found, const std::string& written = {})
{
    if (!version)
        return kNotFound;
    std::cout << *version << '\n';
    if (!written.empty() && written != *version)
        std::cout << written << '\n';
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view kind = argc > 1 ? argv[1] : "";
    const auto* item = std::ranges::find(kItems, kind, &Item::name);
    if (!(kind == "kernel" && argc == 2) && !(item != std::end(kItems) && argc == 3)) {
        std::cerr << "usage: firmware-version kernel | firmware-version bootrom|brax|eri|pmcfpga VERSION < IMAGE\n";
        return kBadUsage;
    }
    std::freopen(nullptr, "rb", stdin);
    const std::string image{std::istreambuf_iterator<char>(std::cin), {}};

    if (kind == "kernel") {
        const std::string revision = host::bspRevisionIn(image);
        return show(revision.empty() ? std::nullopt : std::optional(revision), kSame);
    }
    const auto version = item->read(image);
    const Verdict verdict = version && korva::isSameVersion(item->part, *version, argv[2]) ? kSame : kOther;
    return show(version, verdict, item->written ? item->written(image) : std::string());
}
