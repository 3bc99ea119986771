#include "menus/ports/status_line.h"

#include "foundation/database/records.h"
#include "foundation/database/tables.h"
#include "foundation/support/text.h"
#include "foundation/time/clock.h"
#include "menus/texts/texts.h"
#include "win/win.h"

#include <algorithm>

namespace korva::menus {
namespace {

constexpr int kTries = 100;
constexpr std::uint32_t kRetryTicks = 10;
/// So that a terminal that lost the system part gets it back.
constexpr int kMostClockOnlyUpdates = 10;

// A user's display options.
constexpr std::uint16_t kDateOrder = 0x0F;
constexpr std::uint16_t kSlashes = 0x10;
constexpr std::uint16_t kTwelveHours = 0x20;
constexpr int kNoon = 12;

/// Year, month, month's name and day.
constexpr std::string_view kDateOrders[] = {"YMD", "DMY", "MDY", "YND", "DNY", "NDY"};

template <typename Attempt>
bool persistently(Attempt attempt)
{
    for (int tries = 0; tries < kTries; ++tries) {
        if (attempt())
            return true;
        pause_p(kRetryTicks);
    }
    return false;
}

template <typename Record>
Record* recordOr(const char* tableName, Record& substitute)
{
    Record* record = nullptr;
    const bool found = persistently([&] {
        TID* table = nullptr;
        find_table(tableName, &table);
        return (record = locateRecord<Record>(table)) != nullptr;
    });
    return found ? record : &substitute;
}

void askForSecondCcu(win_system_record& system)
{
    win_handle handle{};
    if (win_open(&handle, win::Kind::other) != win::kOk)
        return;
    win_system_status reply{};
    if (persistently([&] { return win_write(&handle, win::kCcuStatus, &reply) == win::kOk; }) &&
        system.secondCcu == win::CcuState::unknown)
        system.secondCcu = static_cast<win::CcuState>(reply.secondCcu.value());
    win_close(&handle);
}

Text ccuText(win::CcuState state)
{
    constexpr Text kByState[] = {
        Text::statusActive,           Text::statusFailed,           Text::statusStandby,
        Text::statusPrimaryService,   Text::statusSecondaryService, Text::statusNotAvailable,
        Text::statusNoCommunication,  Text::statusNoConfiguration,  Text::statusStandby,
        Text::statusStandby,          Text::statusStandby,          Text::statusSecondaryService,
        Text::statusSecondaryService, Text::statusSecondaryService,
    };
    return number(state) < std::size(kByState) ? kByState[number(state)] : Text::statusUnknown;
}

Text syncText(SyncState state)
{
    return state >= SyncState::none && state <= SyncState::failed ? textAfter(Text::statusSyncNone, number(state))
                                                                  : Text::statusSyncUnknown;
}

std::string datePart(Date date, char part)
{
    if (part == 'N')
        return formatted("%.3s", text(textAfter(Text::january, std::clamp<int>(date.month, 1, 12) - 1)));
    return formatted("%02d", part == 'Y' ? date.year % 100 : part == 'M' ? date.month : date.day);
}

} // namespace

std::string clockText(const Moment& moment, std::uint16_t displayOptions)
{
    std::string result;
    for (const char part : kDateOrders[std::min<std::size_t>(displayOptions & kDateOrder, std::size(kDateOrders) - 1)])
        result += datePart(moment.date, part) + (displayOptions & kSlashes ? '/' : '-');
    result.back() = ' ';

    const Time time = moment.time;
    if ((displayOptions & kTwelveHours) == 0)
        return result + formatted("%02d:%02d:%02d  ", time.hour, time.minute, time.second);
    return result + formatted("%02d:%02d:%02d%1.1s%1.1s", time.hour > kNoon ? time.hour - kNoon : time.hour,
                              time.minute, time.second, text(time.hour >= kNoon ? Text::post : Text::ante),
                              text(Text::meridiem));
}

StatusLine::StatusLine() : system_(recordOr(win::kSystemTable, ownSystem_)), sync_(recordOr(kSyncStateTable, ownSync_))
{
    askForSecondCcu(*system_);
}

void StatusLine::reset(bool wide)
{
    wide_ = wide;
    shown_.reset();
}

std::string StatusLine::systemPart(const Shown& now) const
{
    const char* start = !wide_ ? "\033[01;01H" : shown_ ? "\033[01;02H" : "\033[01;01H ";
    return formatted("%s%.6s        %.6s%.4s%s", start, text(ccuText(now.ccu)), text(Text::statusSyncLabel),
                     text(syncText(now.sync)), wide_ || shown_ ? "" : " ");
}

std::string StatusLine::q935_generate_credit_text(const UserRecord& user)
{
    const Moment moment = currentMoment();
    const Shown now{system_->secondCcu, sync_->sync, moment.time.second};
    const bool systemChanged = !shown_ || now.ccu != shown_->ccu || now.sync != shown_->sync;
    const bool clockChanged = !shown_ || now.second != shown_->second;
    if (!systemChanged && !clockChanged)
        return "";

    std::string output;
    if (systemChanged || clockOnlyUpdates_++ > kMostClockOnlyUpdates) {
        output = systemPart(now);
        clockOnlyUpdates_ = 0;
    }
    if (clockChanged)
        output += "\033[01;61H" + clockText(moment, user.flags.displayOptions);
    shown_ = now;
    return output;
}

} // namespace korva::menus
