#include "menus/logs/sync_state.h"

#include "foundation/executive/names.h"
#include "foundation/support/address.h"

namespace korva::menus {
namespace {

/// The data of the two events that say that something is complete.
struct Completion {
    p2vName application;
    be16 code;
    be16 error;
};

} // namespace

void vr_db_sync_handler(std::uint32_t record, win_code code, void* data)
{
    auto* state = fromAddress<SyncRecord>(record);
    if (!state)
        return;
    const auto failed = [data] { return data && static_cast<const Completion*>(data)->error != 0; };

    if (code == kSyncRequestEvent)
        state->sync = SyncState::inProgress;
    else if (code == kSyncCompleteEvent)
        state->sync = failed() ? SyncState::failed : SyncState::complete;
    else if (code == kSwitchOverCompleteEvent && failed())
        state->switchOver = SyncState::failed;
}

} // namespace korva::menus
