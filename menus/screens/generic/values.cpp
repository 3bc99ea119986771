#include "menus/screens/generic/values.h"

#include "foundation/support/text.h"
#include "foundation/system/language.h"
#include "menus/windows/display.h"

#include <algorithm>

namespace korva::menus {
namespace {

using win::GenericType;

constexpr std::uint32_t kLongestText = 80;
constexpr int kMostBits = 32;
/// Four digits and the blank to their left.
constexpr std::size_t kGroupWidth = 5;

constexpr Variation kVariations[] = {
    {GenericType::boolean, ValueForm::unsignedNumber, 1, "%2X", 0, 1},
    {GenericType::bits2, ValueForm::bits, 2},
    {GenericType::bits8, ValueForm::bits, 8},
    {GenericType::bits16, ValueForm::bits, 16},
    {GenericType::bits32, ValueForm::bits, 32},
    {GenericType::uint8, ValueForm::unsignedNumber, 8, "%3u", 0, UINT8_MAX},
    {GenericType::uint16, ValueForm::unsignedNumber, 16, "%5u", 0, UINT16_MAX},
    {GenericType::uint32, ValueForm::unsignedNumber, 32, "%10lu", 0, UINT32_MAX},
    {GenericType::int8, ValueForm::signedNumber, 8, "%4d", INT8_MIN, UINT8_MAX},
    {GenericType::int16, ValueForm::signedNumber, 16, "%6d", INT16_MIN, INT16_MAX},
    {GenericType::int32, ValueForm::signedNumber, 32, "%11ld", INT32_MIN, INT32_MAX},
    {GenericType::float32, ValueForm::float32, 0, "%13.8hf"},
    {GenericType::float64, ValueForm::float64, 0, "%26.18f"},
    {GenericType::textN, ValueForm::text},
    {GenericType::text, ValueForm::text},
    {GenericType::systemTime, ValueForm::time},
};

/// The width matters only to what is not a number, such as "INF".
struct FloatForm {
    int width;
    int digits;
};
constexpr FloatForm kShortFloat{6, 4};
constexpr FloatForm kPreciseFloat32{10, 8};
constexpr FloatForm kPreciseFloat64{20, 18};

std::string floatText(double value, FloatForm form)
{
    std::string number = formatted("%*.*E", form.width, form.digits, value);
    subst_decsep(number.data());
    return number;
}

std::string textOf(const win_generic_record& point)
{
    const auto* bytes = reinterpret_cast<const char*>(point.value.buffer());
    const std::string_view value = bytes ? fieldText({bytes, std::min(point.bufferLength.value(), kLongestText)}) : "";
    return std::string(value.empty() ? text(Text::emptyField) : value);
}

} // namespace

std::uint32_t Variation::read(const win_generic_value& value) const
{
    const bool extend = form == ValueForm::signedNumber;
    if (bits <= 8)
        return extend ? std::int32_t{value.as<std::int8_t>()} : value.as<std::uint8_t>();
    if (bits <= 16)
        return extend ? std::int32_t{value.as<sbe16>()} : value.as<be16>().value();
    return value.as<be32>();
}

win_generic_value Variation::make(std::uint32_t number) const
{
    if (bits <= 8)
        return win_generic_value::of(static_cast<std::uint8_t>(number));
    if (bits <= 16)
        return win_generic_value::of(be16(static_cast<std::uint16_t>(number)));
    return win_generic_value::of(be32(number));
}

Variation variationOf(GenericType type)
{
    const auto* row = std::ranges::find(kVariations, type, &Variation::type);
    return row != std::end(kVariations) ? *row : Variation{type};
}

const char* variationName(GenericType type)
{
    return text(textAfter(Text::variationNone, type <= GenericType::binary ? number(type) : 0));
}

std::string q935_sprintf_generic_value(const win_generic_record& point, bool precise)
{
    const Variation variation = variationOf(point.type);
    switch (variation.form) {
    case ValueForm::unsignedNumber:
        return formatted(point.type == GenericType::boolean ? "%1u" : "%10u", variation.read(point.value));
    case ValueForm::signedNumber:
        return formatted("%10d", static_cast<std::int32_t>(variation.read(point.value)));
    case ValueForm::bits:
        return bitString(variation.read(point.value), variation.bits);
    case ValueForm::float32:
        return floatText(point.value.as<BigEndian<float>>(), precise ? kPreciseFloat32 : kShortFloat);
    case ValueForm::float64:
        return floatText(point.value.as<BigEndian<double>>(), precise ? kPreciseFloat64 : kShortFloat);
    case ValueForm::text:
        return textOf(point);
    case ValueForm::time:
        return systemTimeText(point.value.as<SystemTimeValue>());
    default:
        return text(Text::unsupported);
    }
}

std::string bitString(std::uint32_t value, int bits)
{
    char digits[kMostBits / 4 * kGroupWidth];
    q935_ulbtoa(value, digits, bits, true);
    return digits;
}

std::optional<std::uint32_t> q935_bintoul(std::string_view text, int bits)
{
    if (bits > kMostBits || std::ssize(text) < bits)
        return 0;
    std::uint32_t value = 0;
    int taken = 0;
    for (std::size_t place = 1; place <= text.size(); ++place) {
        const char character = text[text.size() - place];
        if (taken < bits && (character == '0' || character == '1'))
            value |= static_cast<std::uint32_t>(character - '0') << taken++;
        else if (character != ' ' || (taken < bits && place % kGroupWidth != 0))
            return std::nullopt;
    }
    return value;
}

std::string timeText(Time time, unsigned milliseconds)
{
    return formatted("%02d:%02d:%02d:%03u", time.hour, time.minute, time.second, milliseconds);
}

std::string dateText(Date date)
{
    return formatted("%04d/%02d/%02d", date.year.value(), date.month, date.day);
}

std::string systemTimeText(const SystemTimeValue& value)
{
    return timeText(value.time, value.milliseconds) + "  " + dateText(value.date);
}

const char* cutMark(std::string_view value, std::size_t width)
{
    return value.size() > width ? "->" : "  ";
}

} // namespace korva::menus
