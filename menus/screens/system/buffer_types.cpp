#include "menus/screens/system/buffer_types.h"

#include "foundation/support/text.h"
#include "menus/screens/generic/values.h"
#include "menus/screens/points/cells.h"
#include "menus/screens/points/key_lists.h"
#include "monitor/security/user_log.h"

#include <algorithm>
#include <tuple>

namespace korva::menus {
namespace {

constexpr std::size_t kCosDescriptionLength = 34;
constexpr std::size_t kSoeDescriptionLength = 29;
constexpr std::size_t kLoggerLineLength = 71;
constexpr int kUserLogLineLength = 120;

std::string cosLine(vr_cos_entry& entry, const Descriptions& inputs)
{
    return formatted("%10u     %s     ", entry.point + 1, stateText((entry.state & 1) != 0))
        .append(inputs.of(entry.point, kCosDescriptionLength));
}

std::string soeLine(vr_soe_entry& entry, const Descriptions& inputs)
{
    const bool marker = entry.state == vr_soe_entry::kMarker;
    return formatted("%10d   %02d/%02d/%02d %s   %s    ", static_cast<std::int32_t>(entry.point + 1),
                     entry.date.year % 100, entry.date.month, entry.date.day,
                     timeText(entry.time, entry.milliseconds).c_str(), stateText((entry.state & 1) != 0))
        .append(marker ? text(Text::bufferOverflowEvent) : inputs.of(entry.point, kSoeDescriptionLength));
}

std::string loggerLine(vr_logger_entry& entry, const Descriptions&)
{
    return std::string(fieldText(entry.text).substr(0, kLoggerLineLength));
}

std::string loginDataType(UserEventRecord& entry, const Descriptions&)
{
    char line[kUserLogLineLength + 1] = "";
    return J685_DecodeUserLog(&entry, line, kUserLogLineLength, kUserLogDisplay);
}

} // namespace

const BufferType<CosRing> kCosBuffer{.ring = &vr_shared_tables::cos,
                                     .title = Text::cosTitle,
                                     .heading = Text::cosHeading,
                                     .none = Text::noCosBuffer,
                                     .keys = cos_menu_key_list,
                                     .viewBit = 3,
                                     .changeBit = 3,
                                     .deletion = 6,
                                     .line = cosLine};

const BufferType<SoeRing> kSoeBuffer{.ring = &vr_shared_tables::soe,
                                     .title = Text::soeTitle,
                                     .heading = Text::soeHeading,
                                     .none = Text::noSoeBuffer,
                                     .keys = soe_menu_key_list,
                                     .viewBit = 15,
                                     .changeBit = 15,
                                     .deletion = 5,
                                     .line = soeLine,
                                     .sort = q935_sort_soe};

const BufferType<LoggerRing> kLoggerBuffer{.title = Text::loggerTitle,
                                           .heading = Text::loggerHeading,
                                           .keys = cos_menu_key_list,
                                           .viewBit = 0,
                                           .deletion = 4,
                                           .line = loggerLine};

const BufferType<UserEventRing> kUserLog{.ring = &vr_shared_tables::userEvents,
                                         .title = Text::userLogTitle,
                                         .heading = Text::userLogHeading,
                                         .keys = login_menu_key_list,
                                         .screenColumns = kWideScreenColumns,
                                         .viewBit = 16,
                                         .line = loginDataType};

void q935_sort_soe(std::span<vr_soe_entry> entries)
{
    std::ranges::reverse(entries);
    std::ranges::stable_sort(entries, {}, [](const vr_soe_entry& entry) {
        return std::tuple(static_cast<std::int32_t>(entry.date.word()), static_cast<std::int32_t>(entry.time.word()),
                          static_cast<std::int16_t>(entry.milliseconds));
    });
}

} // namespace korva::menus
