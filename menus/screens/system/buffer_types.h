/// What the list of each ring buffer looks like.
#pragma once

#include "menus/screens/engine/shadow.h"
#include "menus/screens/points/descriptions.h"

#include <optional>
#include <span>
#include <string>

namespace korva::menus {

template <typename Ring>
struct BufferType {
    using Entry = typename Ring::Entry;

    Ring* vr_shared_tables::*ring = nullptr; ///< Null for the logger, whose ring comes with its token.
    Text title;
    Text heading;
    /// Completes "This system does not contain any". Without it, a missing ring is shown as an empty one.
    std::optional<Text> none = std::nullopt;
    const vr_key_entry* keys;
    int screenColumns = kScreenColumns;
    int viewBit;
    std::optional<int> changeBit = std::nullopt; ///< Without it, whoever may view may delete.
    /// The action as which the system log hears of a deletion. Without it, nothing can be deleted.
    std::optional<int> deletion = std::nullopt;
    std::string (*line)(Entry& entry, const Descriptions& inputs);
    void (*sort)(std::span<Entry> entries) = nullptr;
};

extern const BufferType<CosRing> kCosBuffer;
extern const BufferType<SoeRing> kSoeBuffer;
extern const BufferType<LoggerRing> kLoggerBuffer;
extern const BufferType<UserEventRing> kUserLog;

/// By time stamp. Of entries with the same stamp, the one that came last goes first.
void q935_sort_soe(std::span<vr_soe_entry> entries);

} // namespace korva::menus
