/// The terminal's first row, beside the title: the second CCU, the database synchronisation, and the clock.
#pragma once

#include "foundation/time/calendar.h"
#include "menus/logs/sync_state.h"
#include "monitor/security/user_record.h"
#include "win/api/points.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korva::menus {

/// The date and the time as a user's display options want them.
std::string clockText(const Moment& moment, std::uint16_t displayOptions);

class StatusLine {
public:
    /// Waits a second at most for each of its sources.
    StatusLine();

    /// The terminal was cleared, and has 132 columns or 80.
    void reset(bool wide);
    /// What has to be written to bring the line up to date. Little, as the line may be slow.
    std::string q935_generate_credit_text(const UserRecord& user);

private:
    struct Shown {
        win::CcuState ccu;
        SyncState sync;
        std::uint8_t second;
    };

    [[nodiscard]] std::string systemPart(const Shown& now) const;

    win_system_record ownSystem_{.secondCcu = win::CcuState::unknown};
    SyncRecord ownSync_{.sync = SyncState::unknown};
    win_system_record* system_;
    const SyncRecord* sync_;

    bool wide_ = false;
    std::optional<Shown> shown_;
    int clockOnlyUpdates_ = 0;
};

} // namespace korva::menus
