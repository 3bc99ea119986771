/// The 16-bit codes in which everything is said to WIN: a data type, and a command or an event.
#pragma once

#include "foundation/support/big_endian.h"

#include <cstdint>

namespace korva {

/// Built with `win::code` or taken from the constants below.
enum class win_code : std::uint16_t { none = 0 };

enum class win_data_type : std::uint8_t {
    none = 0,
    digitalInput = 1,
    digitalOutput = 2,
    counter = 3,
    analogInput = 4,
    analogOutput = 5,
    statistics = 6, ///< Of the communication with one device.
    system = 7,
    database = 8, ///< Also time and download.
    complexObject = 9,
    generic = 10,
};

namespace win {

using Type = win_data_type;
constexpr unsigned kTypeCount = 11;

/// The commands that several types of point share. For other types the same numbers mean other things: see the
/// constants below.
enum class Command : std::uint8_t {
    none = 0, ///< The code is an event.
    reportEnable = 1,
    reportDisable = 2,
    freeze = 3,         ///< `win_freeze_command`; digital and analog inputs, counters, complex objects.
    clear = 4,          ///< As `freeze`.
    force = 5,          ///< `win_force_request`, `win_co_command` or `win_generic_event_data`.
    output = 6,         ///< `win_output_command`; digital and analog outputs, generic data.
    timeOutput = 7,     ///< See `kTimeOutput`.
    getOriginator = 10, ///< Fills a `win_originator`; the types of `output`.
    getConfig = 11,     ///< See `kGetConfig`.
    putConfig = 12,
    unforce = 13,     ///< As `force`.
    unforceAll = 14,  ///< No data.
    groupOutput = 15, ///< See `kGroupOutput`.
};

/// Unless a line says otherwise, the data is a `win_event_data`, for generic data a `win_generic_event_data`.
enum class Event : std::uint8_t {
    all = 0, ///< In a registration: every event of the type.
    initPoint = 1,
    dataChange = 2, ///< Of a counter: the value is what to add.
    forceData = 3,
    unforceData = 4,
    chatterEnable = 5,
    chatterDisable = 6,
    overRange = 8,
    inRange = 9,
    onLine = 10,
    offLine = 11,
    restartDetected = 12,
    restartComplete = 13,
    lossOfCommunication = 14,
    restoredCommunication = 15,
    report = 16,    ///< The points that an owner serves, as a range; for the system a `win_system_status`.
    soeMarker = 18, ///< Marks a place in the sequence of events.
    referenceGood = 19,
    referenceBad = 20,
    ack = 21,
    nack = 22,
    transactions = 24, ///< With the next two: the value is what to add.
    retries = 25,
    failures = 26,
    pathA = 27, ///< With the next: always has a count, and the path's flag in its status when the path failed.
    pathB = 28,
    ownershipChanged = 29, ///< `win_group_ownership`
    outputPosted = 30,     ///< `win_output_event_data`
    groupReleased = 31,    ///< `win_output_event_data`
    initMultiPoint = 32,   ///< `win_multi_point_data`
    timeSet = 33,          ///< `win_time_change`
    downloadRequest = 34,  ///< From here to `failOverRequest`: the data of the command of that name.
    downloadComplete = 35,
    tableChange = 36,
    syncRequest = 37,
    syncComplete = 38,
    resetRequest = 39,
    systemActive = 40,
    systemFailure = 41,
    secondCcuStatus = 42,
    serviceModeRequest = 43,
    serviceMode = 44,
    switchOverRequest = 45,
    switchOverComplete = 46,
    failOverRequest = 47,
    freezeDone = 48,          ///< `win_freeze_event_data`
    clearDone = 49,           ///< `win_freeze_event_data`
    defineComplexObject = 50, ///< `win_co_definition`
    defineGenericData = 51,   ///< `win_generic_definition`
    pointOperation = 52,      ///< `win_poe_block`
};

namespace field {
constexpr unsigned kType = 0x000F;
constexpr unsigned kCommand = 0x00F0;
constexpr unsigned kCommandShift = 4;
constexpr unsigned kEvent = 0x3F00;
constexpr unsigned kEventShift = 8;
constexpr unsigned kStamped = 0x4000;
constexpr unsigned kRange = 0x8000;

constexpr win_code replace(win_code code, unsigned mask, unsigned bits)
{
    return static_cast<win_code>((number(code) & ~mask) | bits);
}
} // namespace field

// clang-format off
constexpr Type typeOf(win_code code) { return Type(number(code) & field::kType); }
constexpr Command commandOf(win_code code) { return Command((number(code) & field::kCommand) >> field::kCommandShift); }
constexpr Event eventOf(win_code code) { return Event((number(code) & field::kEvent) >> field::kEventShift); }

constexpr win_code with(win_code code, Command command)
{ return field::replace(code, field::kCommand, number(command) << field::kCommandShift); }
constexpr win_code with(win_code code, Event event)
{ return field::replace(code, field::kEvent, number(event) << field::kEventShift); }

constexpr win_code code(Command command, Type type) { return with(win_code(number(type)), command); }
constexpr win_code code(Event event, Type type) { return with(win_code(number(type)), event); }

/// The event carries its poster's time stamp. Such events go to the handlers that registered for the stamped code.
constexpr win_code stamped(win_code code) { return field::replace(code, field::kStamped, field::kStamped); }
constexpr bool isStamped(win_code code) { return (number(code) & field::kStamped) != 0; }
/// The event concerns a count of points, and is delivered with the status that its poster gave it.
constexpr win_code ranged(win_code code) { return field::replace(code, field::kRange, field::kRange); }
constexpr bool isRanged(win_code code) { return (number(code) & field::kRange) != 0; }
/// Without the two marks above.
constexpr win_code plain(win_code code) { return field::replace(code, field::kStamped | field::kRange, 0); }

/// The commands that start and end the delivery of an event; the first takes a `win_enable_request`.
constexpr win_code reportEnable(win_code event) { return with(event, Command::reportEnable); }
constexpr win_code reportDisable(win_code event) { return with(event, Command::reportDisable); }

/// The answers to a command.
constexpr win_code ack(win_code command) { return with(command, Event::ack); }
constexpr win_code nack(win_code command) { return with(command, Event::nack); }
constexpr bool isAck(win_code code) { return eventOf(code) == Event::ack; }
constexpr bool isNack(win_code code) { return eventOf(code) == Event::nack; }
constexpr bool isAnswer(win_code code) { return isAck(code) || isNack(code); }
// clang-format on

// Commands that belong to one type.

constexpr win_code kDataUpdated = code(Command{8}, Type::none);   ///< An owner has reported all its points.
constexpr win_code kDpaReady = code(Command{9}, Type::none);      ///< Waits until every expected DPA has said so.
constexpr win_code kFreezeEnable = code(Command{10}, Type::none); ///< `win_enable_request`

constexpr win_code kGetOwnershipId = code(Command{3}, Type::digitalOutput);        ///< `win_group_ownership`
constexpr win_code kGetGroupOwnership = code(Command{4}, Type::digitalOutput);     ///< `win_group_ownership`
constexpr win_code kTimeOutput = code(Command::timeOutput, Type::digitalOutput);   ///< `win_group_output_command`
constexpr win_code kGroupOutput = code(Command::groupOutput, Type::digitalOutput); ///< `win_group_output_command`

constexpr win_code kGetConfig = code(Command::getConfig, Type::statistics); ///< `win_config_request`
constexpr win_code kPutConfig = code(Command::putConfig, Type::statistics); ///< `win_config_request`
constexpr win_code kClearStatistics = code(Command{15}, Type::statistics);  ///< A `be32` point, or null for all.

constexpr win_code kSystemResetRequest = code(Command{3}, Type::system);
constexpr win_code kSystemReset = code(Command{4}, Type::system);     ///< `win_system_request`
constexpr win_code kSystemActive = code(Command{5}, Type::system);    ///< `win_system_request`
constexpr win_code kSystemFailure = code(Command{6}, Type::system);   ///< `win_system_request`
constexpr win_code kCcuStatus = code(Command{7}, Type::system);       ///< Fills a `win_system_status`.
constexpr win_code kSecondCcuStatus = code(Command{8}, Type::system); ///< `win_system_status`
constexpr win_code kServiceModeRequest = code(Command{9}, Type::system);
constexpr win_code kServiceMode = code(Command{10}, Type::system); ///< `win_system_request`
constexpr win_code kSwitchOverRequest = code(Command{11}, Type::system);
constexpr win_code kSwitchOverComplete = code(Command{12}, Type::system);
constexpr win_code kFailOverRequest = code(Command{13}, Type::system);

constexpr win_code kAdjustTime = code(Command{3}, Type::database); ///< `win_time_change`
constexpr win_code kDownloadRequest = code(Command{4}, Type::database);
constexpr win_code kDownloadComplete = code(Command{5}, Type::database);
constexpr win_code kTableChange = code(Command{6}, Type::database); ///< `win_table_change_data`
constexpr win_code kSyncRequest = code(Command{7}, Type::database);
constexpr win_code kSyncComplete = code(Command{8}, Type::database);

// Events that belong to one type.

constexpr win_code kSystemStatusEvent = code(Event::report, Type::system);
constexpr win_code kTimeSetEvent = code(Event::timeSet, Type::database);
constexpr win_code kDefineComplexObject = code(Event::defineComplexObject, Type::complexObject);
constexpr win_code kDefineGenericData = code(Event::defineGenericData, Type::generic);

} // namespace win
} // namespace korva
