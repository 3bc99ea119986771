// The requests that concern the second controller: to synchronise its database, and to hand over to it.
#include "foundation/database/tables.h"
#include "menus/logs/sync_state.h"
#include "menus/screens/engine/dialogs.h"
#include "menus/screens/points/key_lists.h"
#include "menus/screens/system/system_screen.h"
#include "menus/windows/input.h"

#include <algorithm>

namespace korva::menus {
namespace {

constexpr int kSyncBit = 17;
constexpr int kSwitchOverBit = 18;

constexpr int kSyncKey = key::control('Y');
constexpr int kSwitchOverKey = key::control('V');
constexpr vr_key_entry cds_menu_key_list[] = {{kSyncKey, Text::keySynchronize}, offer::top, offer::escape, {}};
constexpr vr_key_entry so_menu_key_list[] = {{kSwitchOverKey, Text::keySwitchOver}, offer::top, offer::escape, {}};

constexpr int kTextColumn = 20;
constexpr std::uint32_t kProgressTicks = 500;

SyncRecord* syncRecord()
{
    return tableRecords<SyncRecord>(kSyncStateTable).data();
}

bool confirmed(vr_wcb* window, std::string_view yes)
{
    constexpr int kAnswerColumn = 55;
    constexpr int kAnswerWidth = 5;
    vr_display_dialog_line_32(window, text(Text::areYouSure));
    std::string answer;
    return askText(window, true, kOnDialogLine, kAnswerColumn, kAnswerWidth, answer) == key::enter && answer == yes;
}

/// Null when WIN has taken the request; otherwise, after a message, the screen's result.
std::optional<int> request(vr_wcb* window, win_code code, Text cannotOpen)
{
    const WinClient client(window);
    if (!client)
        return leaveWithMessage(window, text(cannotOpen));
    if (win_system_request data{}; win_write(client.handle(), code, &data) != win::kOk)
        return leaveWithMessage(window, text(Text::winWriteError));
    return std::nullopt;
}

class DatabaseSync : public SystemScreen {
public:
    explicit DatabaseSync(vr_wcb* window) : SystemScreen(window, Text::syncTitle, cds_menu_key_list) {}

private:
    void refresh() override
    {
        const SyncState state = record_ ? record_->sync.value() : SyncState::unknown;
        const bool known = state >= SyncState::none && state <= SyncState::failed;
        shadow_.put(10, kTextColumn, text(Text::syncStateLabel));
        shadow_.put(10, 50, text(known ? textAfter(Text::syncNoneRequested, number(state)) : Text::syncUnknown),
                    Attribute::reverse);
        shadow_.put(12, kTextColumn, text(Text::syncHint));
    }

    int react(int key) override
    {
        if (key != kSyncKey)
            return Screen::react(key);
        if (!demand(window_, Right::change, kSyncBit))
            return leave(key::escape);

        if (!record_) {
            shadow_.putLine(10, kTextColumn, text(Text::syncStatusUnknown), Attribute::reverse);
            shadow_.putLine(11, kTextColumn, text(Text::syncMayBeDenied), Attribute::reverse);
        } else if (record_->sync == SyncState::inProgress) {
            return report(window_, text(Text::syncAlreadyRunning));
        }
        if (!confirmed(window_, text(Text::yes)))
            return leave(key::escape);
        return leave(request(window_, win::kSyncRequest, Text::winOpenError).value_or(key::escape));
    }

    const SyncRecord* record_ = syncRecord();
};

class SwitchOver : public SystemScreen {
public:
    explicit SwitchOver(vr_wcb* window) : SystemScreen(window, Text::switchOverTitle, so_menu_key_list) {}

private:
    void refresh() override { shadow_.put(10, kTextColumn, text(Text::switchOverHint)); }

    int react(int key) override
    {
        if (key != kSwitchOverKey)
            return Screen::react(key);
        if (!demand(window_, Right::change, kSwitchOverBit) || !confirmed(window_, "yes"))
            return leave(key::escape);

        // A failure that nobody was told of is not this request's.
        if (record_)
            record_->switchOver = SyncState::none;
        if (const auto failure = request(window_, win::kSwitchOverRequest, Text::cannotOpenWin))
            return leave(*failure);
        return leave(record_ ? showProgress() : key::escape);
    }

    /// A switch-over that works takes the port from this controller, so only a failure is ever seen here.
    int showProgress()
    {
        constexpr std::string_view kSpinner = "\\-/|";
        for (std::size_t turn = 0; pauseWindow(window_, kProgressTicks); ++turn) {
            if (record_->switchOver == SyncState::failed) {
                record_->switchOver = SyncState::none;
                return leaveWithMessage(window_, text(Text::switchOverFailed));
            }
            shadow_.put(12, kTextColumn, kSpinner.substr(turn % kSpinner.size(), 1));
        }
        return key::logOut;
    }

    SyncRecord* record_ = syncRecord();
};

} // namespace

int vr_database_sync(vr_wcb* window)
{
    return demand(window, Right::view, kSyncBit) ? DatabaseSync(window).run() : key::escape;
}

int vr_switch_over(vr_wcb* window)
{
    return demand(window, Right::view, kSwitchOverBit) ? SwitchOver(window).run() : key::escape;
}

} // namespace korva::menus
