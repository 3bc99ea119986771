/*
 * Takes the warning's lines from the table when cfg_TestUserflag gives 1 and the table has text,
 * and otherwise from the fixed list. Printing asks the same function as other callers, so both
 * show the same choice of lines.
 */
#include "shell/warning_banner.h"

#include "foundation/config/startup.h"
#include "foundation/database/tables.h"
#include "foundation/support/text.h"
#include "os/io.h"

#include <algorithm>
#include <array>

namespace korva {
namespace {

using BannerRecord = std::array<char, 80>;

constexpr WarningLine default_warningBanner_list[] = {
    {"UNAUTHORIZED ACCESS TO THIS DEVICE IS PROHIBITED", true},
    {"", false},
    {"You must have explicit permission to access or configure this device.", false},
    {"All activities may be logged.", false},
    {"Violations of policy governing this device may result in disciplinary action", false},
    {"and may be reported to law enforcement.", false},
    {"There is no right to privacy in accessing this device.", true},
};
constexpr std::size_t kMaxLines = std::size(default_warningBanner_list);

} // namespace

std::vector<WarningLine> warningBanner()
{
    const auto records = cfg_TestUserflag() == 1 ? tableRecords<BannerRecord>("WARNBAN") : std::span<BannerRecord>();
    // A single record that starts with a null counts as no text, so one blank record does not
    // suppress the warning.
    if (records.empty() || (records.size() == 1 && records[0][0] == '\0'))
        return {std::begin(default_warningBanner_list), std::end(default_warningBanner_list)};

    std::vector<WarningLine> lines;
    // `first` may not be asked for more than the span holds, hence the minimum: 3 records give 3
    // lines, 10 give 7.
    for (const BannerRecord& record : records.first(std::min(records.size(), kMaxLines)))
        lines.push_back({fieldText(record), false});
    return lines;
}

void printWarningBanner()
{
    os::printf("\n\n\r");
    for (const WarningLine& line : warningBanner())
        os::printf("%.*s\n", static_cast<int>(line.text.size()), line.text.data());
    os::printf("\n\n\r");
}

} // namespace korva
