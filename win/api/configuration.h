/// The configuration tables that WIN reads when it starts.
#pragma once

#include "foundation/config/start_up_heap.h"
#include "win/api/codes.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace korva {
namespace win {

// Of two names, the first is preferred.
inline constexpr const auto& kConfigurationTables = start_up_heap::kWinTables; ///< One `win_cfg_record`.
inline constexpr const auto& kDcaTables = start_up_heap::kOwnerTables;         ///< A `win_dca_record` for each owner.
inline constexpr char kComplexConfigurationTable[] = "Q926_CO";                ///< A `win_co_record` for each owner.
inline constexpr char kTimeOutputTable[] = "Q926TMDO";                         ///< A `win_tmdo_record` for each owner.
inline constexpr char kLockGroupTable[] = "Q926LOCK";                          ///< `win_group_record`
inline constexpr char kSubGroupTable[] = "Q926_SUB";                           ///< `win_group_record`

// The options that keep a point table across restarts.
constexpr std::uint16_t kKeepDigitalInputs = 0x002;
constexpr std::uint16_t kKeepDigitalOutputs = 0x004;
constexpr std::uint16_t kKeepCounters = 0x008;
constexpr std::uint16_t kKeepAnalogInputs = 0x010;
constexpr std::uint16_t kKeepAnalogOutputs = 0x020;
constexpr std::uint16_t kKeepStatistics = 0x040;
constexpr std::uint16_t kKeepComplexObjects = 0x080;
constexpr std::uint16_t kKeepGenericData = 0x200;
/// A group output makes its sender the owner of the lock group.
constexpr std::uint16_t kGroupsFollowOutputs = 0x100;

/// The types that have points, in the order in which records count them.
inline constexpr std::array kPointTypes{Type::digitalInput, Type::digitalOutput, Type::counter,       Type::analogInput,
                                        Type::analogOutput, Type::statistics,    Type::complexObject, Type::generic};

} // namespace win

struct win_cfg_record {
    be16 expectedDpas; ///< So many must report ready before the owners start.
    be32 unused;
    be16 options;
    be16 userWord;
};
static_assert(sizeof(win_cfg_record) == 10);

struct win_point_counts {
    std::array<be32, win::kPointTypes.size()> counts;

    /// 0 for a type without points.
    [[nodiscard]] std::uint32_t of(win::Type type) const
    {
        return indexOf(type) < counts.size() ? counts[indexOf(type)].value() : 0;
    }
    /// For one of `kPointTypes`.
    be32& at(win::Type type) { return counts[indexOf(type)]; }

private:
    static std::size_t indexOf(win::Type type)
    {
        return std::ranges::find(win::kPointTypes, type) - win::kPointTypes.begin();
    }
};

struct win_dca_record {
    win_point_counts points;
    std::array<std::uint8_t, 32> unused;
};
static_assert(sizeof(win_dca_record) == 64);

using win_co_record = std::array<std::uint8_t, 8>;

/// Unless both are 0, the owner gets its digital outputs as time outputs.
struct win_tmdo_record {
    be32 delay;
    be32 duration;
};
static_assert(sizeof(win_tmdo_record) == 8);

/// Puts a range of digital outputs into a lock group or a sub-group. The control points of the sub-groups follow the
/// owners' digital outputs.
struct win_group_record {
    sbe16 group; ///< 1 to 255.
    be16 first;
    be16 count;
};
static_assert(sizeof(win_group_record) == 6);

} // namespace korva
