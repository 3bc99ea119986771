#include "menus/screens/points/cells.h"

#include "foundation/support/text.h"
#include "menus/screens/generic/values.h"
#include "win/api/points.h"

namespace korva::menus {
namespace {

constexpr int kFullScale = 32767;

constexpr int kVariationColumn = 16;
constexpr int kGenericWidth = 11;
constexpr int kCutMarkColumn = 39;

std::string ifOnLine(const Point& point, std::string value, std::string_view otherwise)
{
    return point.has(win::kOnLine) ? std::move(value) : std::string(otherwise);
}

std::string wholeGenericText(const Point& point)
{
    return ifOnLine(point, q935_sprintf_generic_value(point.as<win_generic_record>(), false), "***********");
}

} // namespace

int percentOf(std::int16_t raw)
{
    return (raw * 100 + (raw < 0 ? -kFullScale : kFullScale) / 2) / kFullScale;
}

char overRangeMark(const Point& point)
{
    return point.has(win::kOverRange) ? '>' : ' ';
}

const char* stateText(bool on)
{
    return text(on ? Text::stateOn : Text::stateOff);
}

const char* onLineText(const Point& point)
{
    return text(point.has(win::kOnLine) ? Text::onLine : Text::offLine);
}

const char* communicationText(const Point& point)
{
    return text(point.has(win::kCommunicationLost) ? Text::communicationFailed : Text::communicationOk);
}

std::string digitalCell(const Point& point, CellStyle)
{
    return ifOnLine(point, stateText(point.has(win::kOn)), "***");
}

std::string counterCell(const Point& point, CellStyle style)
{
    const auto& counter = point.as<win_counter_record>();
    if (style.member)
        return ifOnLine(point, formatted("%-10u", counter.count.value()), "**********");
    return ifOnLine(point, formatted("%10u   %10u", counter.count.value(), counter.frozenCount.value()),
                    "**********   **********");
}

std::string analogInputCell(const Point& point, CellStyle style)
{
    const std::int16_t raw = point.as<win_analog_input_record>().value;
    const char mark = overRangeMark(point);
    if (style.member) {
        const std::string value = style.percent ? formatted("%+-3d%%", percentOf(raw)) : formatted("%+d", raw);
        return ifOnLine(point, formatted("%c%-6s", mark, value.c_str()), " ******");
    }
    return ifOnLine(point,
                    style.percent ? formatted("%c %+4d%% ", mark, percentOf(raw)) : formatted("%c %+6d", mark, raw),
                    "********");
}

std::string analogOutputCell(const Point& point, CellStyle)
{
    return ifOnLine(point, formatted("  %+6d", point.as<win_analog_output_record>().value.value()), "********");
}

std::string deviceCell(const Point& point, CellStyle)
{
    const auto& device = point.as<win_statistics_record>();
    return formatted("%s       %s           %10u      %10u     %10u", onLineText(point), communicationText(point),
                     device.transactions.value(), device.retries.value(), device.failures.value());
}

std::string complexObjectCell(const Point& point, CellStyle)
{
    return ifOnLine(point, text(Text::complexObjectOnLine), "*******");
}

std::string genericCell(const Point& point, CellStyle)
{
    return formatted("%*.*s", kGenericWidth, kGenericWidth, wholeGenericText(point).c_str());
}

void drawGenericExtras(Shadow& shadow, int row, const Point& point)
{
    shadow.put(row, kVariationColumn, variationName(point.as<win_generic_record>().type));
    shadow.put(row, kCutMarkColumn, cutMark(wholeGenericText(point), kGenericWidth));
}

} // namespace korva::menus
