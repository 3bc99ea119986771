/// The data of events, and of the definitions that an owner writes like events.
#pragma once

#include "foundation/executive/names.h"
#include "foundation/time/calendar.h"
#include "win/api/codes.h"
#include "win/api/points.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace korva {

/// Handlers see the point's current status in `status`, unless the code is `ranged`.
struct win_event_data {
    be16 status;
    be32 point;
    be32 time;   ///< A value of `rtc_counter`, when the code is `stamped`.
    sbe32 value; ///< For a complex object: 0, or the address of a list of `win_co_list_entry`, written first.

    /// The range form keeps its count in the upper half of the value.
    static win_event_data range(std::uint32_t first, std::uint16_t count, std::uint16_t status = 0)
    {
        return {status, first, 0, static_cast<std::int32_t>(std::uint32_t{count} << 16)};
    }
    [[nodiscard]] std::uint16_t count() const { return static_cast<std::uint32_t>(value.value()) >> 16; }
};
static_assert(sizeof(win_event_data) == 14);

/// Takes the place of `win_event_data` for generic points, and is also the data of their force and unforce.
struct win_generic_event_data {
    be32 status;
    be32 point;
    be32 time;
    be32 unused1;
    win_generic_value value;
    be32 count; ///< Of a range.
    BigEndian<win::GenericType> type;
    be16 unused2;
    be32 length; ///< Of a value of variable length.
};
static_assert(sizeof(win_generic_event_data) == 44);

/// Gives a range of points one status and one value.
struct win_multi_point_data {
    be16 status;
    be16 unused1;
    be32 first;
    be32 time;
    be16 count;
    be16 unused2;
    sbe32 value;
};
static_assert(sizeof(win_multi_point_data) == 20);

/// A command or an event for one member of a complex object. A zeroed entry ends a list.
struct win_co_list_entry {
    BigEndian<win_code> code;
    std::array<std::uint8_t, 6> unused;
    std::array<std::uint8_t, 48> data;

    template <typename Record>
    static win_co_list_entry of(win_code code, const Record& record)
    {
        static_assert(sizeof record <= sizeof data);
        win_co_list_entry entry{code, {}, {}};
        std::memcpy(entry.data.data(), &record, sizeof record);
        return entry;
    }
};
static_assert(sizeof(win_co_list_entry) == 56);

struct win_co_definition {
    be32 object;
    Ptr32<const win_complex_record> description; ///< Its three member lists count, and are copied.
};
static_assert(sizeof(win_co_definition) == 8);

struct win_generic_definition {
    be32 point;
    BigEndian<win::GenericType> type;
    be16 unused;
    be32 flags; ///< `kWritable` and `kOwnerFlag`.
    be32 ownerWord;
    be32 bufferLength; ///< 0 for a fixed length.
};
static_assert(sizeof(win_generic_definition) == 20);

struct win_output_event_data {
    be16 point; ///< The lower half of its number.
    be16 group;
    be32 owner;
};
static_assert(sizeof(win_output_event_data) == 8);

struct win_freeze_event_data {
    be32 unused;
    Ptr32<const std::uint8_t> points; ///< The command's bit map.
};
static_assert(sizeof(win_freeze_event_data) == 8);

/// The record of an output that its owner has carried out.
struct win_poe_block {
    struct Digital {
        be16 control;
        be32 onTime;
        be32 offTime;
        be16 repeats;
    };
    struct Generic {
        be16 unused1;
        BigEndian<win::GenericType> type;
        be16 unused2;
        win_generic_value value;
        be32 length; ///< Not 0 when `value` is an address.
    };

    be16 status;
    be32 point;
    be16 originatorNode;
    p2vName originator;
    be16 unused1;
    union {
        Generic generic;
        Digital digital;
        sbe16 analogValue;
    };
    std::array<std::uint8_t, 28> unused2;
};
static_assert(sizeof(win_poe_block) == 68);

/// The data of `kAdjustTime`, and of the event that follows every change of the clock.
struct win_time_change {
    sbe32 milliseconds;
    Date dateChange; ///< Added field by field, each wrapping.
    Time before;     ///< Filled by WIN.
    be32 userWord;
};
static_assert(sizeof(win_time_change) == 16);

struct win_system_status {
    be32 node; ///< 0 with a single partition, otherwise the partition number plus one.
    be32 nodeCount;
    be32 state;     ///< A `CcuState`.
    be32 secondCcu; ///< A `CcuState`.
};
static_assert(sizeof(win_system_status) == 16);

} // namespace korva
