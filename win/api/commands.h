/// The data of commands.
///
/// What is posted to an owner stays the sender's, and must stay valid until its answer has been read. A reply count
/// says how many answers will come, whatever `win_write` returned; each entry of a list is in exactly one of them.
#pragma once

#include "foundation/executive/ids.h"
#include "win/api/events.h"

#include <array>
#include <cstdint>

namespace korva {

/// Runs in whichever task delivers the event, with a lock held. It may read tables, signal, send messages and start
/// timers; it must not open, close, register, or write anything that is delivered in the writer's task.
using win_callback = void(std::uint32_t userWord, win_code code, void* data);

/// A freeze handler gets the command's code and bit map.
struct win_enable_request {
    Ptr32<win_callback> callback;
    be32 userWord;
};
static_assert(sizeof(win_enable_request) == 8);

struct win_priority_request {
    Ptr32<win_callback> callback;
    be32 userWord;
    Ptr32<const std::uint8_t> points; ///< A bit map.
};
static_assert(sizeof(win_priority_request) == 12);

struct win_force_request {
    be32 point;
    sbe32 value;
};
static_assert(sizeof(win_force_request) == 8);

/// Forces or unforces a complex object.
struct win_co_command {
    be32 object;
    Ptr32<win_co_list_entry> members; ///< Commands to carry out first, or null.
};
static_assert(sizeof(win_co_command) == 8);

struct win_freeze_command {
    be16 replyCount;
    be16 unused;
    Ptr32<const std::uint8_t> points; ///< A bit map, or null for all points of the type.
};
static_assert(sizeof(win_freeze_command) == 8);

namespace win {

// A bit map has a bit for every point of its type.
// clang-format off
constexpr std::uint32_t bitMapSize(std::uint32_t points) { return (points + 7) / 8; }
inline void markPoint(std::uint8_t* map, std::uint32_t point) { map[point / 8] |= 1U << point % 8; }
inline void unmarkPoint(std::uint8_t* map, std::uint32_t point) { map[point / 8] &= ~(1U << point % 8); }
inline bool isMarked(const std::uint8_t* map, std::uint32_t point) { return (map[point / 8] >> point % 8 & 1) != 0; }
// clang-format on

// The control words of digital outputs. On a sub-group's control point, ON takes the sub-group and OFF releases it.
constexpr std::uint16_t kControlOn = 0x06C0;
constexpr std::uint16_t kControlOff = 0x0700;
constexpr std::uint16_t kControlClose = 0x0658;
constexpr std::uint16_t kControlTrip = 0x0650;
constexpr std::uint16_t kControlPulse = 0x0640;

// What WIN puts into the status of a time output that it cannot post.
constexpr std::uint16_t kStatusNoOwner = 3;
constexpr std::uint16_t kStatusOwnerNotOpen = 5;

} // namespace win

/// In each kind of entry, `status` is the owner's to fill before it answers.
struct win_do_request {
    be16 status;
    be16 control;
    be32 point;
    be32 onTime; ///< With `offTime`: the milliseconds for which a lock group stays busy after the answer.
    be32 offTime;
    be16 repeats;
    Ptr32<win_do_request> next;
};
static_assert(sizeof(win_do_request) == 22);

struct win_ao_request {
    be16 status;
    sbe16 value;
    be32 point;
    Ptr32<win_ao_request> next;
};
static_assert(sizeof(win_ao_request) == 12);

struct win_generic_request {
    be16 status;
    be16 ownerUse1;
    be32 point;
    BigEndian<win::GenericType> type;
    std::array<std::uint8_t, 6> ownerUse2;
    win_generic_value value;
    Ptr32<win_generic_request> next;
    be32 length; ///< Of a value of variable length.
    std::array<std::uint8_t, 24> ownerUse3;
};
static_assert(sizeof(win_generic_request) == 64);

/// A digital output that is to start and end at given values of `rtc_counter`.
struct win_time_output {
    be16 status;
    be16 control;
    be32 point;
    be32 onTime;
    be32 offTime;
    be16 repeats;
    be32 next; ///< Keeps the start of the record a `win_do_request`; always 0.
    be16 unused1;
    be32 start;
    be32 end;
    std::array<std::uint8_t, 16> unused2;
    Ptr32<win_do_request> origin; ///< The entry from which WIN made this one, or null.
    BigEndian<Pid> requester;
};
static_assert(sizeof(win_time_output) == 56);

struct win_output_command {
    be16 replyCount;
    be16 unused;
    /// The first entry, of the kind that fits the data type. WIN takes the list and leaves null, or else the entries
    /// for whose refusal the requester's exchange had no room.
    Ptr32<void> list;
};
static_assert(sizeof(win_output_command) == 8);

struct win_group_output_command {
    be16 replyCount;
    be16 unused;
    be32 owner;
    Ptr32<void> list; ///< One `win_do_request`, or for `kTimeOutput` one `win_time_output`.
};
static_assert(sizeof(win_group_output_command) == 12);

struct win_group_ownership {
    sbe16 group;
    be16 unused;
    be32 owner; ///< Any id but 0, usually an encoded application id.
};
static_assert(sizeof(win_group_ownership) == 8);

/// Who sent the command that an owner has read.
struct win_originator {
    be16 node;
    p2vName name;
};
static_assert(sizeof(win_originator) == 6);

/// Reads or writes the configuration of a device at its owner. The write waits for the answer.
struct win_config_request {
    be16 point;
    be16 unused1;
    be16 length;
    be16 unused2;
    Ptr32<std::uint8_t> block;
};
static_assert(sizeof(win_config_request) == 12);

struct win_system_request {
    p2vName application;
    be16 code;
    be16 unused;
};
static_assert(sizeof(win_system_request) == 8);

struct win_table_change_data {
    static constexpr std::int16_t kGlobal = -1;

    char name[8];
    be32 unused1;
    sbe16 partition; ///< Counted from 1. On an active controller WIN fills it.
    be16 unused2;
};
static_assert(sizeof(win_table_change_data) == 16);

} // namespace korva
