/// The words of one line of a description.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace make_config {

/// `value` or `key=value`, with quotes and escapes resolved.
struct Word {
    std::string key;
    std::string value;
};

/// Up to a comment.
std::vector<Word> splitWords(std::string_view line);

/// Decimal, or hexadecimal behind "0x".
std::int64_t parseInteger(std::string_view text, std::int64_t least, std::int64_t most);
std::uint8_t parseHexByte(std::string_view digits);
std::vector<std::string_view> splitAt(std::string_view text, char separator);

/// A word of the description as a complaint shows it: cut short if it is long, and in the second form in quotes.
std::string shortened(std::string_view text);
std::string quotedWord(std::string_view text);

} // namespace make_config
