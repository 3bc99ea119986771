#include "foundation/support/conversions.h"

#include "foundation/support/text.h"

namespace korva {

std::uint32_t itobcd(std::uint32_t value, std::uint8_t* digits)
{
    std::uint32_t rest = value;
    for (int i = 2; i >= 0; --i, rest /= 100)
        digits[i] = rest % 10 + 16 * (rest / 10 % 10);
    return value;
}

int IsInRange(std::uint32_t value, std::uint32_t start, std::uint32_t length)
{
    return value >= start && value - start < length;
}

char* strtoupper(char* text)
{
    for (; *text != '\0'; ++text)
        *text = upperCase(*text);
    return text;
}

} // namespace korva
