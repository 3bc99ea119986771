#include "menus/screens/editor/details.h"

#include "foundation/support/text.h"
#include "foundation/time/clock.h"
#include "menus/screens/editor/controls.h"
#include "menus/screens/generic/values.h"
#include "menus/screens/points/cells.h"
#include "win/api/points.h"

namespace korva::menus {
namespace {

constexpr int kRowsForDoubleSpacing = 19;

// The two values of a line with a wide label.
constexpr int kLeftColumn = 21;
constexpr int kRightColumn = 60;

constexpr int kLockGroupRow = 3;
constexpr int kLockGroupColumn = 62;
constexpr int kGenericWidth = 40;

/// Takes two lines.
void print_flag_info(const DetailView& view, int line, const Point& point)
{
    view.put(line, kLeftColumn, onLineText(point));
    view.put(line, kRightColumn, stateText(point.has(win::kForced)));
    view.put(line + 1, kLeftColumn, communicationText(point));
    view.put(line + 1, kRightColumn, stateText(point.has(win::kForcedAtOwner)));
}

void drawState(const DetailView& view, const Point& point)
{
    const bool on = point.has(win::kOn);
    view.put(line::status, 35, bitString(point.status, 8));
    view.put(line::value, 37, view.forcing ? text(on ? Text::controlOn : Text::controlOff) : stateText(on));
}

void drawLockGroup(const DetailView& view, const Point& point)
{
    view.shadow.putLine(kLockGroupRow, kLockGroupColumn, formatText(Text::lockGroup, lockGroupOf(point.index).number));
}

void drawFreezeTime(const DetailView& view, int line, const win_counter_record& counter)
{
    if (counter.frozenCount == 0) {
        view.put(line, kLeftColumn, "************");
        view.put(line, kRightColumn, "**********");
        return;
    }
    Date date{};
    Time time{};
    std::uint16_t milliseconds = 0;
    convert_counter(counter.frozenAt, &date, &time, &milliseconds);
    view.put(line, kLeftColumn, timeText(time, milliseconds));
    view.put(line, kRightColumn, dateText(date));
}

} // namespace

int DetailView::rowOf(int line) const
{
    return window->rows >= kRowsForDoubleSpacing ? firstLine.doubleSpaced + 2 * line : firstLine.singleSpaced + line;
}

void drawDigital(const DetailView& view, const Point& point)
{
    drawState(view, point);
    print_flag_info(view, 4, point);
}

void drawDigitalOutput(const DetailView& view, const Point& point)
{
    drawDigital(view, point);
    drawLockGroup(view, point);
}

void drawControl(const DetailView& view, const Point& point)
{
    drawState(view, point);
    drawControlValues(view);
    drawLockGroup(view, point);
}

void drawCounter(const DetailView& view, const Point& point)
{
    const auto& counter = point.as<win_counter_record>();
    view.put(line::status, 34, bitString(point.status, 16));
    view.put(line::value, 36, formatted("%10u", counter.count.value()));
    view.put(4, 36, formatted("%10u", counter.frozenCount.value()));
    drawFreezeTime(view, 5, counter);
    print_flag_info(view, 6, point);
}

void drawAnalogInput(const DetailView& view, const Point& point)
{
    const auto& input = point.as<win_analog_input_record>();
    view.put(line::status, 33, bitString(point.status, 16));
    view.put(line::value, 37, formatted("%c %+6d", overRangeMark(point), input.value.value()));
    view.put(4, 37, formatted("%c %+4d%%", overRangeMark(point), percentOf(input.value)));
    view.put(5, 37, formatted("  %+6d", input.frozenValue.value()));
    print_flag_info(view, 6, point);
}

void drawAnalogOutput(const DetailView& view, const Point& point)
{
    const auto& output = point.as<win_analog_output_record>();
    view.put(line::status, 33, bitString(point.status, 16));
    view.put(line::value, 36, formatted("%+6d", output.value.value()));
    view.put(4, 36, formatted("%+6d", output.requestedValue.value()));
    print_flag_info(view, 5, point);
}

void drawDevice(const DetailView& view, const Point& point)
{
    const auto& device = point.as<win_statistics_record>();
    view.put(line::status, 38, bitString(point.status, 8));
    view.put(3, 36, formatted("%10u", device.transactions.value()));
    view.put(4, 36, formatted("%10u", device.retries.value()));
    view.put(5, 36, formatted("%10u", device.failures.value()));
    view.put(6, 36, onLineText(point));
    view.put(7, 38, communicationText(point));
}

void drawComplexObject(const DetailView& view, const Point& point)
{
    view.put(line::status, 33, bitString(point.status, 16));
    print_flag_info(view, 3, point);
}

void drawGeneric(const DetailView& view, const Point& point)
{
    const auto& record = point.as<win_generic_record>();
    const std::string value = q935_sprintf_generic_value(record, true);
    view.put(2, 34, variationName(record.type));
    const bool variable = q926_IsVariableData(record.type) == 1;
    view.put(2, 62, variable ? formatted("%-10u", record.bufferLength.value()) : "N/A       ");
    view.put(line::value, 36,
             formatted("%-*.*s%s", kGenericWidth, kGenericWidth, value.c_str(), cutMark(value, kGenericWidth)));
    print_flag_info(view, 6, point);
    view.put(8, kLeftColumn, text(point.has(win::kWritable) ? Text::outputSupported : Text::outputNotSupported));
}

} // namespace korva::menus
