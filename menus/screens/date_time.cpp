/// The screen on which the clock is shown and set.
#include "foundation/support/guards.h"
#include "foundation/system/link_stubs.h"
#include "foundation/time/clock.h"
#include "menus/screens/engine/dialogs.h"
#include "menus/screens/screens.h"
#include "menus/windows/access.h"
#include "menus/windows/input.h"
#include "win/win.h"

#include <optional>

namespace korva {

/// Tells a time-code receiver, which is another module, that the clock was set by hand.
extern "C" std::int32_t stallIrigB;
std::int32_t stallIrigB = 0;

namespace menus {
namespace {

constexpr int kClockRight = 0;
constexpr int kUpdateKey = key::control('U');
constexpr int kDateRow = 11;
constexpr int kTimeRow = 13;
constexpr int kLabelColumn = 31;
constexpr int kValueColumn = 40;
constexpr int kFirstRowInHalfWindow = 7;
constexpr int kLastRow = 18;
constexpr std::uint32_t kSettingTicks = 10;
/// What `update` returns when the clock is only to be shown again.
constexpr int kRedisplay = key::enter;

// What the system log is told.
constexpr int kDateSetAction = 2;
constexpr int kTimeSetAction = 3;

constexpr vr_key_entry td_menu_key_list[] = {
    {key::topMenu, Text::keyTopMenu}, {key::escape, ""}, {kUpdateKey, Text::keyUpdateTimeOrDate}, {}};

struct ClockField {
    int column;
    const char* format;
    std::uint32_t least;
    std::uint32_t most;
};
using ClockFields = std::array<ClockField, 3>;
using ClockValues = std::array<std::uint32_t, 3>;

constexpr ClockFields kDateFields = {{{40, "%-04.4u", 2001, 9999}, {45, "%-02.2u", 1, 12}, {48, "%-02.2u", 1, 31}}};
constexpr ClockFields kTimeFields = {{{42, "%-02.2u", 0, 23}, {45, "%-02.2u", 0, 59}, {48, "%-02.2u", 0, 59}}};

void showClock(vr_wcb* window, const Moment& now, int selectedRow)
{
    const auto look = [selectedRow](int row) { return row == selectedRow ? Attribute::reverse : Attribute::normal; };
    showAt(window, Attribute::normal, kDateRow, kLabelColumn, text(Text::dateLabel));
    showAt(window, Attribute::normal, kTimeRow, kLabelColumn, text(Text::timeLabel));
    vr_printf_32(window, look(kDateRow), kDateRow, kValueColumn, "%04d/%02d/%02d", now.date.year.value(),
                 now.date.month, now.date.day);
    vr_printf_32(window, look(kTimeRow), kTimeRow, kValueColumn, "  %02d:%02d:%02d", now.time.hour, now.time.minute,
                 now.time.second);
}

/// `key::enter` when every field was ended with it and lies in its range.
int editFields(vr_wcb* window, int row, const ClockFields& fields, ClockValues& values)
{
    for (std::size_t index = 0; index < fields.size(); ++index) {
        const ClockField& field = fields[index];
        if (const int key = vr_get_field_32(window, true, true, row, field.column, field.format, &values[index]);
            key != key::enter)
            return key;
        if (values[index] < field.least || values[index] > field.most)
            return key::escape;
    }
    return key::enter;
}

/// Tells the user why the clock was left as it is. Returns the event that follows the message.
int reportNotSet(vr_wcb* window, int result)
{
    // A refused date is one that the calendar lacks; otherwise WIN could not take the setting.
    if (result == win::kBadDate || result == win::kBadTime)
        return report(window, text(Text::valueOutOfRange));
    return report(window, formatText(Text::winWriteFailed, result));
}

/// What is not given runs on undisturbed. Only a setting that WIN took is recorded as the user's.
int setClock(vr_wcb* window, std::optional<Date> date, std::optional<Time> time)
{
    int result = 0;
    {
        const PreemptionOff noTimePasses;
        stallIrigB = 1;
        const Moment now = currentMoment();
        result = set_t(date.value_or(now.date), time.value_or(now.time), now.milliseconds);
    }
    if (result != 0)
        return reportNotSet(window, result);

    win_userinfo user{};
    vr_get_userinfo(window, &user);
    if (date)
        syslog_logVelmorisAction(window->portName, &user, kDateSetAction, date->word());
    if (time)
        syslog_logVelmorisAction(window->portName, &user, kTimeSetAction, time->word());
    // WIN's process, which sets the clock, is less urgent than this one.
    pauseWindow(window, kSettingTicks);
    return kRedisplay;
}

/// Returns `key::redraw` for a full draw, `kRedisplay`, or a key that leaves the screen.
int update(vr_wcb* window, int row)
{
    if (!vr_access_check_32(window, true, kMenusApplication, Right::change, kClockRight))
        return key::redraw;
    const Moment now = currentMoment();
    showClock(window, now, 0);

    const bool isDate = row == kDateRow;
    ClockValues values = isDate ? ClockValues{now.date.year, now.date.month, now.date.day}
                                : ClockValues{now.time.hour, now.time.minute, now.time.second};
    // A field left by another key drops the change, whatever that key was.
    if (const int key = editFields(window, row, isDate ? kDateFields : kTimeFields, values); key != key::enter)
        return key == key::redraw ? key::redraw : kRedisplay;

    const auto byte = [&values](std::size_t index) { return static_cast<std::uint8_t>(values[index]); };
    if (!isDate)
        return setClock(window, std::nullopt, Time{0, byte(0), byte(1), byte(2)});
    // The calendar is WIN's to check.
    return setClock(window, Date{static_cast<std::uint16_t>(values[0]), byte(1), byte(2)}, std::nullopt);
}

void drawFrame(vr_wcb* window)
{
    vr_move_window_32(window, 0, window->fullScreen() ? 1 : kFirstRowInHalfWindow, kLastRow);
    vr_display_clear_window_32(window);
    vr_display_title_32(window, text(Text::dateAndTimeTitle));
    vr_display_dialog_line_32(window, text(Text::dateAndTimeHint));
    vr_display_active_keys_32(window, KeySlot::screen, td_menu_key_list);
}

} // namespace

int q935_system_date_time(vr_wcb* window)
{
    if (!vr_access_check_32(window, true, kMenusApplication, Right::view, kClockRight))
        return key::escape;

    int selectedRow = kDateRow;
    int key = key::redraw;
    for (; !key::leavesScreen(key); key = vr_get_key_timeout_32(window, kNoTimeLimit)) {
        if (key != key::redraw && key != key::up && key != key::down && key != kUpdateKey)
            continue;
        if (key == key::up || key == key::down)
            selectedRow = key == key::up ? kDateRow : kTimeRow;
        if (key == kUpdateKey)
            key = update(window, selectedRow);
        if (key::leavesScreen(key))
            break;
        if (key == key::redraw)
            drawFrame(window);
        showClock(window, currentMoment(), selectedRow);
    }
    return key;
}

} // namespace menus
} // namespace korva
