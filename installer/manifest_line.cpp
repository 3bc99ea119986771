#include "installer/manifest_line.h"

#include "foundation/support/text.h"
#include "os/io.h"

namespace korva {
namespace {

std::vector<ManifestPair> splitPairs(std::string_view line)
{
    std::vector<ManifestPair> pairs;
    while (!line.empty()) {
        std::string_view piece = takeUntil(line, ',');
        if (piece.find('=') == std::string_view::npos)
            return {};
        const std::string_view name = takeUntil(piece, '=');
        pairs.push_back({trim(name), trim(piece)});
    }
    return pairs;
}

} // namespace

std::optional<std::string_view> ManifestLine::valueAt(std::size_t position, std::string_view name) const
{
    if (position >= pairs.size() || !equalsIgnoringCase(pairs[position].name, name))
        return std::nullopt;
    return pairs[position].value;
}

std::optional<std::string_view> ManifestLine::require(std::size_t position, const char* name) const
{
    const auto value = valueAt(position, name);
    if (!value)
        os::printf("%2d) ERROR: Missing '%s' pair\n", number, name);
    return value;
}

std::vector<ManifestLine> splitManifest(std::string_view text)
{
    std::vector<ManifestLine> lines;
    while (!text.empty()) {
        if (const std::string_view line = trim(takeUntil(text, '\n')); !line.empty())
            lines.push_back({static_cast<int>(lines.size()) + 1, splitPairs(line)});
    }
    return lines;
}

} // namespace korva
