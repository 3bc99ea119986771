#include "foundation/support/text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace korva {

std::string_view fieldText(std::span<const char> field)
{
    const std::string_view whole(field.data(), field.size());
    return whole.substr(0, whole.find('\0'));
}

void setText(std::span<char> field, std::string_view text)
{
    if (!field.empty())
        setPaddedText(field, text.substr(0, field.size() - 1));
}

void setPaddedText(std::span<char> field, std::string_view text)
{
    const std::size_t length = std::min(text.size(), field.size());
    std::char_traits<char>::move(field.data(), text.data(), length);
    std::ranges::fill(field.subspan(length), '\0');
}

std::string formatted(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = vformatted(format, arguments);
    va_end(arguments);
    return text;
}

std::string vformatted(const char* format, std::va_list arguments)
{
    std::va_list measured;
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);

    std::string text(std::max(length, 0), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

std::string upperCase(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = upperCase(c);
    return upper;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return upperCase(x) == upperCase(y); });
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isInvisible(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isInvisible(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view takeUntil(std::string_view& rest, char separator)
{
    const std::string_view taken = rest.substr(0, rest.find(separator));
    rest.remove_prefix(std::min(taken.size() + 1, rest.size()));
    return taken;
}

std::optional<std::uint32_t> parseUnsigned(std::string_view text, int base)
{
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, base);
    if (result.ec != std::errc{} || result.ptr != end)
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> leadingInteger(std::string_view text, int base)
{
    const std::string terminated(text);
    char* end = nullptr;
    const long long value = std::strtoll(terminated.c_str(), &end, base);
    if (end == terminated.c_str())
        return std::nullopt;
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

std::optional<std::uint32_t> leadingHex(const char* text, const char** rest)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 16);
    if (rest)
        *rest = end;
    if (end == text)
        return std::nullopt;
    return static_cast<std::uint32_t>(std::min<unsigned long long>(value, UINT32_MAX));
}

} // namespace korva
