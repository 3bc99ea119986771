/// How the last database synchronisation and the last switch-over went.
#pragma once

#include "foundation/support/big_endian.h"
#include "win/api/codes.h"

#include <cstdint>

namespace korva::menus {

inline constexpr char kSyncStateTable[] = "DBS_STAT";

enum class SyncState : std::int16_t { none = 0, inProgress = 1, complete = 2, failed = 3, unknown = 4 };

/// The one record of its table.
struct SyncRecord {
    BigEndian<SyncState> sync;
    BigEndian<SyncState> switchOver; ///< `failed` until a screen has said so, otherwise `none`.
};
static_assert(sizeof(SyncRecord) == 4);

constexpr win_code kSyncRequestEvent = win::code(win::Event::syncRequest, win::Type::database);
constexpr win_code kSyncCompleteEvent = win::code(win::Event::syncComplete, win::Type::database);
constexpr win_code kSwitchOverCompleteEvent = win::code(win::Event::switchOverComplete, win::Type::system);

/// The WIN callback that keeps the record, whose address is its user word.
void vr_db_sync_handler(std::uint32_t record, win_code code, void* data);

} // namespace korva::menus
