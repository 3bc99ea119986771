#include "foundation/support/text.h"
#include "menus/windows/input.h"

#include <limits>

namespace korva {
namespace {

const char* afterBlanks(const char* text)
{
    while (*text != '\0' && (static_cast<unsigned char>(*text) <= ' ' || *text == key::del))
        ++text;
    return text;
}

std::uint32_t leadingDigits(const char* text, int base)
{
    std::uint32_t value = 0;
    for (text = afterBlanks(text); const auto digit = parseUnsigned({text, 1}, base); ++text)
        value = value * base + *digit;
    return value;
}

} // namespace

int vr_str2ul(std::uint32_t* value, const char* text, std::uint32_t maximum)
{
    const std::string_view all = text;
    const std::string_view digits = all.substr(0, all.find_first_not_of("0123456789"));
    const auto parsed = parseUnsigned(digits);
    *value = parsed.value_or(0);
    if (digits.empty())
        return kNoDigits;
    return parsed && *parsed <= maximum ? 0 : kNumberOutOfRange;
}

int vr_atoall(const char* text, std::int32_t* value, bool isLong, char letter)
{
    text = afterBlanks(text);
    const bool negative = *text == '-';
    if (negative && letter == 'u')
        return kNumberOutOfRange;
    if (negative || *text == '+')
        ++text;

    const std::uint32_t allBits =
        isLong ? std::numeric_limits<std::uint32_t>::max() : std::numeric_limits<std::uint16_t>::max();
    const std::uint32_t maximum = letter == 'u' ? allBits : allBits / 2 + (negative ? 1 : 0);
    std::uint32_t magnitude = 0;
    const int result = vr_str2ul(&magnitude, text, maximum);
    if (result == 0)
        *value = static_cast<std::int32_t>(negative ? 0 - magnitude : magnitude);
    return result;
}

std::uint32_t atoh(const char* text)
{
    return leadingDigits(text, 16);
}

std::uint32_t atoo(const char* text)
{
    return leadingDigits(text, 8);
}

} // namespace korva
