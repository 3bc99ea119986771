#include "menus/screens/points/point_types.h"

#include "menus/screens/editor/controls.h"
#include "menus/screens/points/descriptions.h"
#include "menus/screens/points/key_lists.h"

#include <algorithm>

namespace korva::menus {
namespace {

using enum Text;

template <typename Record>
Point locate(const void* records, std::uint32_t index)
{
    const Record& record = static_cast<const Record*>(records)[index];
    return {index, &record, record.status};
}

// clang-format off
//                                 cells number value heading described description
constexpr ListLayout kNarrowCells {4,    10,    12,   8,      2,        26};
constexpr ListLayout kCounterCells{2,    10,    12,   6,      2,        38};
constexpr ListLayout kDeviceLines {1,    5,     7,    2,      2,        0};
constexpr ListLayout kGenericLines{1,    10,    28,   8,      8,        42};

constexpr LineLabel kNumber{pointNumberLabel}, kDescription{descriptionLabel}, kStatus{pointStatusLabel};
constexpr LineLabel kLocalFlags{onLineAndLocalForceLabels, kWideLabelColumn};
constexpr LineLabel kRemoteFlags{communicationAndRemoteForceLabels, kWideLabelColumn};
constexpr LineLabel kFreezeTime{freezeTimeAndDateLabels, kWideLabelColumn};

constexpr LineLabel state_static_texts[] = {kNumber, kDescription, kStatus, {stateLabel}, kLocalFlags, kRemoteFlags};
constexpr LineLabel common_static_texts[] = {kNumber, kDescription, kStatus, {valueLabel}, kLocalFlags, kRemoteFlags};
constexpr LineLabel control_static_texts[] = {
    kNumber, kDescription, kStatus, {stateLabel}, {onTimeLabel}, {offTimeLabel}, {repeatLabel}, {go}};
constexpr LineLabel pc_static_texts[] = {
    kNumber, kDescription, kStatus, {currentValueLabel}, {frozenValueLabel}, kFreezeTime, kLocalFlags, kRemoteFlags};
constexpr LineLabel ai_static_texts[] = {
    kNumber, kDescription, kStatus, {valueLabel}, {scaledValueLabel}, {frozenValueLabel}, kLocalFlags, kRemoteFlags};
constexpr LineLabel setpoint_static_texts[] = {
    kNumber, kDescription, kStatus, {valueLabel}, {requestedValueLabel}, kLocalFlags, kRemoteFlags};
constexpr LineLabel ds_static_texts[] = {
    {deviceNumberLabel}, kDescription, {statusFlagLabel}, {transactionCountLabel}, {retryCountLabel},
    {failureCountLabel}, {onLineLabel}, {communicationLabel}};
constexpr LineLabel complex_static_texts[] = {kNumber, kDescription, kStatus, kLocalFlags, kRemoteFlags};
constexpr LineLabel gd_static_texts[] = {
    kNumber, kDescription, {variationAndSizeLabels}, {currentValueLabel}, {frozenValueLabel}, kFreezeTime, kLocalFlags,
    kRemoteFlags, {outputSupportLabel, kWideLabelColumn}};

constexpr PointType kPointTypes[] = {
    {.display = DisplayType::digitalInputs, .data = win::Type::digitalInput, .locate = locate<win_digital_record>,
     .descriptions = kDigitalInputDescriptions, .rights = {5, 6, 6}, .forcible = true,
     .list = {digitalInputTitle, digitalHeading, digitalInputDescribedHeading, noDigitalInputs, di_menu_key_list,
              kNarrowCells, digitalCell},
     .detail = {digitalInputDetailTitle, state_static_texts, {6, 4}, drawDigital, nullptr, d_menu_key_list},
     .force = {{digitalInputForceTitle, common_static_texts, {6, 4}, drawDigital, forceDigitalInput, f_menu_key_list}}},

    {.display = DisplayType::digitalOutputs, .data = win::Type::digitalOutput, .locate = locate<win_digital_record>,
     .descriptions = "DCTYPE80", .rights = {7, 8, 8},
     .list = {digitalOutputTitle, digitalHeading, digitalOutputDescribedHeading, noDigitalOutputs, di_menu_key_list,
              kNarrowCells, digitalCell},
     .detail = {digitalOutputDetailTitle, state_static_texts, {6, 4}, drawDigitalOutput, nullptr, d_menu_key_list},
     .force = {{digitalOutputForceTitle, control_static_texts, {6, 3}, drawControl, operateOutput, f_menu_key_list}}},

    {.display = DisplayType::counters, .data = win::Type::counter, .locate = locate<win_counter_record>,
     .descriptions = "DCTYPE06", .rights = {13, 14, 14}, .forcible = true,
     .list = {counterTitle, counterHeading, counterDescribedHeading, noCounters, di_menu_key_list, kCounterCells,
              counterCell},
     .detail = {counterDetailTitle, pc_static_texts, {4, 3}, drawCounter, freezeOrClear, d_menu_key_list},
     .force = {{counterForceTitle, pc_static_texts, {4, 3}, drawCounter, forceCounter, f_menu_key_list}}},

    {.display = DisplayType::analogInputs, .data = win::Type::analogInput, .locate = locate<win_analog_input_record>,
     .descriptions = "DCTYPE0A", .rights = {9, 10, 10}, .forcible = true,
     .list = {analogInputTitle, analogHeading, analogDescribedHeading, noAnalogInputs, di_menu_key_list, kNarrowCells,
              analogInputCell},
     .detail = {analogInputDetailTitle, ai_static_texts, {6, 3}, drawAnalogInput, nullptr, d_menu_key_list},
     .force = {{analogInputForceTitle, ai_static_texts, {6, 3}, drawAnalogInput, forceAnalogInput, f_menu_key_list}}},

    {.display = DisplayType::analogOutputs, .data = win::Type::analogOutput, .locate = locate<win_analog_output_record>,
     .descriptions = "DCTYPEA0", .rights = {11, 12, 12},
     .list = {analogOutputTitle, analogHeading, analogDescribedHeading, noAnalogOutputs, di_menu_key_list, kNarrowCells,
              analogOutputCell},
     .detail = {analogOutputDetailTitle, setpoint_static_texts, {6, 4}, drawAnalogOutput, nullptr, d_menu_key_list},
     .force = {{analogOutputForceTitle, setpoint_static_texts, {6, 4}, drawAnalogOutput, setAnalogOutput,
                f_menu_key_list}}},

    {.display = DisplayType::devices, .data = win::Type::statistics, .locate = locate<win_statistics_record>,
     .descriptions = "DCTYPEDS", .rights = {1, 2, 1},
     .list = {deviceTitle, deviceHeading, deviceHeading, noDevices, ds_menu_key_list, kDeviceLines, deviceCell},
     .detail = {deviceDetailTitle, ds_static_texts, {4, 3}, drawDevice, nullptr, detail_ds_menu_key_list}},

    {.display = DisplayType::complexObjects, .data = win::Type::complexObject, .locate = locate<win_complex_record>,
     .descriptions = "DCTYPECO", .rights = {21, 22, 22}, .forcible = true,
     .list = {complexObjectListTitle, digitalHeading, digitalOutputDescribedHeading, noComplexObjects, co_menu_key_list,
              kNarrowCells, complexObjectCell},
     .detail = {complexObjectDetailTitle, complex_static_texts, {6, 4}, drawComplexObject, nullptr,
                detail_co_menu_key_list}},

    {.display = DisplayType::genericData, .data = win::Type::generic, .locate = locate<win_generic_record>,
     .descriptions = "DCTYPEGD", .rights = {23, 24, 24}, .forcible = true,
     .list = {genericDataTitle, genericHeading, genericHeading, noGenericData, di_menu_key_list, kGenericLines,
              genericCell, drawGenericExtras},
     .detail = {genericDetailTitle, gd_static_texts, {3, 2}, drawGeneric, nullptr, detail_gd_menu_key_list},
     .force = {{genericForceTitle, gd_static_texts, {3, 2}, drawGeneric, forceGeneric, f_menu_key_list}}},
};
// clang-format on

} // namespace

const PointType* pointType(DisplayType display)
{
    const auto* row = std::ranges::find(kPointTypes, display, &PointType::display);
    return row != std::end(kPointTypes) ? row : nullptr;
}

Point pointAt(const vr_point_cursor& cursor, std::uint32_t index)
{
    return pointType(cursor.type)->locate(cursor.records, index);
}

} // namespace korva::menus
