/// The tables in which WIN keeps the state of every point. Anyone may read them in place, with
/// `tableRecords<Record>(name)`; they change through WIN only.
///
/// The points of a type are numbered from 0 across all owners, in the order of the owners' configuration.
#pragma once

#include "foundation/support/address.h"
#include "win/api/generic.h"

#include <array>
#include <cstdint>

namespace korva {
namespace win {

inline constexpr char kDigitalInputTable[] = "PLEXAR_1";
inline constexpr char kDigitalOutputTable[] = "PLEXAR_2";
inline constexpr char kCounterTable[] = "PLEXAR_3";
inline constexpr char kAnalogInputTable[] = "PLEXAR_4";
inline constexpr char kAnalogOutputTable[] = "PLEXAR_5";
inline constexpr char kStatisticsTable[] = "PLEXAR_6";
inline constexpr char kSystemTable[] = "PLEXAR_7";
inline constexpr char kComplexObjectTable[] = "PLEXAR_9";
inline constexpr char kGenericTable[] = "PLEXAR_A";

// The flags in the status of every point.
constexpr std::uint8_t kOnLine = 0x01;
constexpr std::uint8_t kRestarting = 0x02;
constexpr std::uint8_t kCommunicationLost = 0x04;
constexpr std::uint8_t kForcedAtOwner = 0x08;
constexpr std::uint8_t kForced = 0x10; ///< Through WIN: the value is held, whatever the owner reports.

// The flags of particular types.
constexpr std::uint8_t kChatter = 0x20;      ///< Digital inputs.
constexpr std::uint8_t kOn = 0x80;           ///< Digital inputs and outputs: the state.
constexpr std::uint8_t kFrozenOn = 0x40;     ///< Digital inputs: the state at the last freeze.
constexpr std::uint8_t kOverRange = 0x20;    ///< Analog inputs.
constexpr std::uint8_t kReferenceBad = 0x40; ///< Analog inputs.
constexpr std::uint8_t kPathAFailed = 0x08;  ///< Statistics.
constexpr std::uint8_t kPathBFailed = 0x10;  ///< Statistics.
constexpr std::uint8_t kDefined = 0x20;      ///< Complex objects and generic data.
constexpr std::uint8_t kWritable = 0x40;     ///< Generic data: takes output requests.
constexpr std::uint8_t kOwnerFlag = 0x80;    ///< Generic data: kept from the definition, for the owner's use.

/// The state of a controller. The redundancy application knows further ones.
enum class CcuState : std::uint16_t {
    active = 0,
    generalFailure = 1,
    standby = 2,
    primaryService = 3,
    secondaryService = 4,
    notAvailable = 5,
    communicationFailure = 6,
    invalidConfiguration = 7,
    unknown = 14,
};

constexpr bool isStandby(CcuState state)
{
    return state == CcuState::standby || (state >= CcuState{8} && state <= CcuState{10});
}

} // namespace win

/// Of an input or an output.
struct win_digital_record {
    std::uint8_t status;

    [[nodiscard]] bool on() const { return (status & win::kOn) != 0; }
};
static_assert(sizeof(win_digital_record) == 1);

struct win_counter_record {
    be16 status;
    be32 count;
    be32 frozenCount;
    be32 frozenAt; ///< A value of `rtc_counter`.
};
static_assert(sizeof(win_counter_record) == 14);

struct win_analog_input_record {
    be16 status;
    sbe16 value;
    sbe16 frozenValue;
    be16 unused;
    be32 time;
};
static_assert(sizeof(win_analog_input_record) == 12);

struct win_analog_output_record {
    be16 status;
    sbe16 value;
    sbe16 requestedValue;
};
static_assert(sizeof(win_analog_output_record) == 6);

struct win_statistics_record {
    be16 status;
    be32 transactions;
    be32 retries;
    be32 failures;
};
static_assert(sizeof(win_statistics_record) == 14);

/// The one record of its table.
struct win_system_record {
    be16 nodeCount;
    BigEndian<win::CcuState> state;
    BigEndian<win::CcuState> secondCcu;
};
static_assert(sizeof(win_system_record) == 6);

struct win_member_range {
    be32 first;
    be32 count;
};
static_assert(sizeof(win_member_range) == 8);

/// The members of one type in a complex object.
struct win_member_list {
    Ptr32<const win_member_range> ranges;
    be16 count;

    [[nodiscard]] const win_member_range* begin() const { return ranges; }
    [[nodiscard]] const win_member_range* end() const { return ranges ? begin() + count : begin(); }
};
static_assert(sizeof(win_member_list) == 6);

struct win_complex_record {
    be16 status;
    win_member_list digitalInputs;
    std::array<std::uint8_t, 10> unused1;
    win_member_list counters;
    be16 unused2;
    win_member_list analogInputs;
    std::array<std::uint8_t, 44> unused3;
};
static_assert(sizeof(win_complex_record) == 76);

struct win_generic_record {
    be32 status;
    BigEndian<win::GenericType> type;
    win_generic_value value;
    std::array<std::uint8_t, 16> unused1;
    win_generic_value output; ///< As last requested.
    be32 time;
    be32 ownerWord;
    be32 bufferLength; ///< 0 for a fixed length. A shorter value is followed by zeros.
    std::array<std::uint8_t, 20> unused2;
};
static_assert(sizeof(win_generic_record) == 86);

} // namespace korva
