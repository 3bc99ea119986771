#include "platform/host/board/firmware_marks.h"

#include "os/board.h"
#include "os/serial.h"

#include <cstdio>

namespace host {
namespace {

constexpr std::size_t kMaxVersionLength = 40;
// Room for two numbers of up to three digits and the point between them.
constexpr std::size_t kFpgaVersionLength = 8;

std::string versionBehind(std::string_view marker, std::string_view image)
{
    const auto found = image.find(marker);
    if (found == std::string_view::npos)
        return {};
    const std::string_view rest = image.substr(found + marker.size(), kMaxVersionLength);
    return std::string(rest.substr(0, rest.find_first_of(std::string_view("\n\0\xFF", 3))));
}

struct FpgaMark {
    FpgaVersion version;
    std::string text; ///< What the numbers were read from.
};

std::optional<FpgaMark> fpgaMarkIn(std::string_view fpgaImage)
{
    const std::string_view marker = os::kFpgaVersionMarker;
    const std::size_t at = fpgaImage.find(marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::string digits(fpgaImage.substr(at + marker.size(), kFpgaVersionLength));
    FpgaMark mark{};
    int start = 0;
    int end = 0;
    if (std::sscanf(digits.c_str(), " %n%3hhu.%3hhu%n", &start, &mark.version.major, &mark.version.minor, &end) != 2)
        return std::nullopt;
    mark.text = digits.substr(start, end - start);
    return mark;
}

} // namespace

std::string bspRevisionIn(std::string_view kernelImage)
{
    return versionBehind(os::kBspRevisionMarker, kernelImage);
}

std::string bootromVersionIn(std::string_view bootFlash)
{
    return versionBehind(os::kBootromVersionMarker, bootFlash.substr(0, kBootromVersionWindow));
}

std::optional<FpgaVersion> fpgaVersionIn(std::string_view fpgaImage)
{
    const auto mark = fpgaMarkIn(fpgaImage);
    return mark ? std::optional(mark->version) : std::nullopt;
}

std::string fpgaVersionMarkIn(std::string_view fpgaImage)
{
    const auto mark = fpgaMarkIn(fpgaImage);
    return mark ? mark->text : std::string();
}

} // namespace host
