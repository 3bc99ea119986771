/// Texts in fixed fields, formatting, and comparison without regard to case. Letters are those of ASCII.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korva {

/// The text of a field, which ends at a NUL or with the field.
std::string_view fieldText(std::span<const char> field);
/// Stores as much as leaves room for a terminator, and fills the rest with NULs.
void setText(std::span<char> field, std::string_view text);
/// As `setText`, for a field that has no terminator when it is full.
void setPaddedText(std::span<char> field, std::string_view text);

[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string vformatted(const char* format, std::va_list arguments);

constexpr char upperCase(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string upperCase(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

/// A blank or a control character.
constexpr bool isInvisible(char c)
{
    return static_cast<unsigned char>(c) <= ' ' || c == '\x7F';
}
/// Without the invisible characters at its ends.
std::string_view trim(std::string_view text);
/// Takes from `rest` what precedes the first separator, or all of it, and drops the separator.
std::string_view takeUntil(std::string_view& rest, char separator);

/// The value of a text that is nothing but digits of the base and fits into 32 bits.
std::optional<std::uint32_t> parseUnsigned(std::string_view text, int base = 10);
/// The number that a text begins with, as the controller's `strtol` reads it: too large a one becomes the largest.
std::optional<std::int32_t> leadingInteger(std::string_view text, int base = 10);
/// The same for an unsigned hexadecimal number. `rest` receives what follows it.
std::optional<std::uint32_t> leadingHex(const char* text, const char** rest = nullptr);

} // namespace korva
