#include "menus/screens/generic/fields.h"

#include "foundation/support/guards.h"
#include "menus/screens/generic/values.h"
#include "menus/windows/input.h"

#include <algorithm>
#include <cmath>

namespace korva::menus {
namespace {

constexpr std::size_t kValueWidth = 40;
/// No value is accepted from here on, which takes in what overflowed while it was read.
constexpr double kTooLarge = 1.797693134862315e+308;

struct Place {
    vr_wcb* window;
    int row;
    int column;

    int edit(const char* format, void* value, int offset = 0) const
    {
        return vr_get_field_32(window, true, true, row, column + offset, format, value);
    }
    void show(std::string_view text) const { showAt(window, Attribute::normal, row, column, text); }

    /// Turns Enter into Escape, with a message, when the value is not acceptable.
    [[nodiscard]] int checked(int key, bool acceptable) const
    {
        if (key != key::enter || acceptable)
            return key;
        vr_printf_outofrange_msg(window);
        return key::escape;
    }
};

int editInteger(const Place& place, const Variation& variation, win_generic_value& value)
{
    std::uint32_t word = variation.read(value);
    const int key = place.edit(variation.fieldFormat, &word);
    const std::int64_t entered =
        variation.form == ValueForm::signedNumber ? std::int64_t{static_cast<std::int32_t>(word)} : std::int64_t{word};
    value = variation.make(word);
    return place.checked(key, entered >= variation.least && entered <= variation.most);
}

int editBits(const Place& place, const Variation& variation, win_generic_value& value)
{
    std::string digits = bitString(variation.read(value), variation.bits);
    const int width = static_cast<int>(digits.size());
    const int key = place.edit(formatted("%%%ds", width).c_str(), digits.data());
    // At the field's full width, too few digits are an error and not a zero.
    const auto entered = q935_bintoul(formatted("%*s", width, digits.c_str()), variation.bits);
    value = variation.make(entered.value_or(0));
    return place.checked(key, entered.has_value());
}

template <typename Float>
int editFloat(const Place& place, const Variation& variation, win_generic_value& value)
{
    Float number = value.as<BigEndian<Float>>();
    const int key = place.edit(variation.fieldFormat, &number);
    value = win_generic_value::of(BigEndian<Float>(number));
    return place.checked(key, std::fabs(double{number}) < kTooLarge);
}

int editTime(const Place& place, win_generic_value& value)
{
    struct Field {
        int offset;
        const char* format;
        std::uint32_t least;
        std::uint32_t most;
        std::uint32_t value;
    };
    const auto old = value.as<SystemTimeValue>();
    Field fields[] = {
        {0, "%-02.2u", 0, 23, old.time.hour},       {3, "%-02.2u", 0, 59, old.time.minute},
        {6, "%-02.2u", 0, 59, old.time.second},     {9, "%-03.3u", 0, 999, old.milliseconds},
        {14, "%-04.4u", 1989, 9999, old.date.year}, {19, "%-02.2u", 1, 12, old.date.month},
        {22, "%-02.2u", 1, 31, old.date.day},
    };
    place.show(systemTimeText(old));
    for (Field& field : fields) {
        const int key = place.edit(field.format, &field.value, field.offset);
        if (const int result = place.checked(key, field.value >= field.least && field.value <= field.most);
            result != key::enter)
            return result;
    }

    const auto& [hour, minute, second, milliseconds, year, month, day] = fields;
    const auto byte = [](const Field& field) { return static_cast<std::uint8_t>(field.value); };
    const SystemTimeValue entered{{static_cast<std::uint16_t>(year.value), byte(month), byte(day)},
                                  {0, byte(hour), byte(minute), byte(second)},
                                  static_cast<std::uint16_t>(milliseconds.value)};
    value = win_generic_value::of(entered);
    return place.checked(key::enter, entered.date.valid());
}

} // namespace

GenericCopy::GenericCopy(const win_generic_record& point) : type(point.type), value(point.value)
{
    if (!variable())
        return;
    const PreemptionOff oneInstant;
    const std::uint8_t* bytes = point.value.buffer();
    buffer = Buffer(bytes ? point.bufferLength.value() : 0);
    std::copy_n(bytes, buffer.size(), buffer.data());
    value = win_generic_value::at(buffer.data());
}

int q935_get_generic_field(vr_wcb* window, int row, int column, GenericCopy& copy)
{
    const Variation variation = variationOf(copy.type);
    const Place place{window, row, column};
    place.show(std::string(kValueWidth, ' '));
    switch (variation.form) {
    case ValueForm::unsignedNumber:
    case ValueForm::signedNumber:
        return editInteger(place, variation, copy.value);
    case ValueForm::bits:
        return editBits(place, variation, copy.value);
    case ValueForm::float32:
        return editFloat<float>(place, variation, copy.value);
    case ValueForm::float64:
        return editFloat<double>(place, variation, copy.value);
    case ValueForm::time:
        return editTime(place, copy.value);
    case ValueForm::text:
        return copy.buffer.size() > 0 ? q935_get_variable_data(window, EditorMode::force, copy) : key::escape;
    default:
        return key::escape;
    }
}

} // namespace korva::menus
