#include "examples/application/bay.h"

#include "foundation/time/clock.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace sample {
namespace {

using namespace korva;
using win::Event;
using win::GenericType;
using win::Type;

constexpr std::int32_t kBaseCurrent = 400;
constexpr std::uint32_t kBayNameSize = 24;

struct FirstValue {
    Type type;
    std::uint32_t first;
    std::uint32_t count;
    std::int32_t value;
};
constexpr std::array kFirstValues{
    FirstValue{Type::digitalInput, 0, kDigitalInputs, 0},
    FirstValue{Type::digitalInput, kBreaker, 2, 1},
    FirstValue{Type::digitalOutput, 0, kDigitalOutputs, 0},
    FirstValue{Type::digitalOutput, kBreaker, 2, 1},
    FirstValue{Type::counter, 0, kCounters, 0},
    FirstValue{Type::analogInput, kVoltage, 1, 11000},
    FirstValue{Type::analogInput, kTapPosition, 1, 5},
    FirstValue{Type::analogInput, kOilTemperature, 1, 42},
    FirstValue{Type::analogInput, kCurrent, 1, kBaseCurrent},
    FirstValue{Type::analogOutput, kVoltage, 1, 11000},
    FirstValue{Type::analogOutput, kTapPosition, 1, 5},
    FirstValue{Type::statistics, 0, kDevices, 0},
};

bool initialise(win_handle& handle, const FirstValue& row)
{
    win_multi_point_data points{
        .status = win::kOnLine, .first = row.first, .count = static_cast<std::uint16_t>(row.count), .value = row.value};
    return win_write(&handle, win::code(Event::initMultiPoint, row.type), &points) == win::kOk;
}

bool defineGeneric(win_handle& handle, win_generic_definition definition, win_generic_value value,
                   std::uint32_t length = 0)
{
    win_generic_event_data first{
        .status = win::kOnLine, .point = definition.point, .value = value, .type = definition.type, .length = length};
    return win_write(&handle, win::kDefineGenericData, &definition) == win::kOk &&
           win_write(&handle, win::code(Event::initPoint, Type::generic), &first) == win::kOk;
}

bool defineGenericPoints(win_handle& handle)
{
    constexpr std::string_view kName = "Feeder 1";
    return defineGeneric(
               handle,
               {.point = kBayName, .type = GenericType::text, .flags = win::kWritable, .bufferLength = kBayNameSize},
               win_generic_value::at(kName.data()), kName.size()) &&
           defineGeneric(handle, {.point = kTripCurrent, .type = GenericType::uint32, .flags = win::kWritable},
                         win_generic_value::of(be32(1200))) &&
           defineGeneric(handle, {.point = kFrequency, .type = GenericType::float32},
                         win_generic_value::of(BigEndian<float>(50.0F)));
}

/// The bay as a whole. It can go on line because its members are.
bool defineBay(win_handle& handle)
{
    const win_member_range switches{kBreaker, 2};
    const win_member_range counters{0, kCounters};
    const std::array measurements{win_member_range{kVoltage, 1}, win_member_range{kCurrent, 1}};
    const win_complex_record members{.digitalInputs = {&switches, 1},
                                     .counters = {&counters, 1},
                                     .analogInputs = {measurements.data(), measurements.size()}};
    win_co_definition definition{0, &members};
    win_event_data object{.point = 0};
    return win_write(&handle, win::kDefineComplexObject, &definition) == win::kOk &&
           win_write(&handle, win::code(Event::onLine, Type::complexObject), &object) == win::kOk;
}

} // namespace

bool bringUp(win_handle& handle)
{
    return std::ranges::all_of(kFirstValues, [&](const FirstValue& row) { return initialise(handle, row); }) &&
           defineGenericPoints(handle) && defineBay(handle) &&
           win_write(&handle, win::kDataUpdated, nullptr) == win::kOk;
}

void reportChange(win_handle& handle, Type type, std::uint32_t point, std::int32_t value)
{
    win_event_data change{.point = point, .time = rtc_counter(), .value = value};
    win_write(&handle, win::code(Event::dataChange, type), &change);
    // WIN would add a counter's step a second time.
    if (type != Type::counter)
        win_write(&handle, win::stamped(win::code(Event::dataChange, type)), &change);
}

void advance(win_handle& handle, std::uint32_t seconds)
{
    constexpr std::uint32_t kSecondsPerBeat = 5;
    if (seconds % kSecondsPerBeat == 0)
        reportChange(handle, Type::digitalInput, kHeartbeat, static_cast<std::int32_t>(seconds / kSecondsPerBeat % 2));
    reportChange(handle, Type::counter, kEnergy, 2);
    reportChange(handle, Type::analogInput, kCurrent, kBaseCurrent + static_cast<std::int32_t>(seconds % 20));

    win_event_data poll{.point = kRelay, .value = 1};
    win_write(&handle, win::code(Event::transactions, Type::statistics), &poll);
}

} // namespace sample
