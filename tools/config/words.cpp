#include "tools/config/words.h"

#include "tools/config/configuration.h"

#include <charconv>
#include <optional>
#include <utility>

namespace make_config {

namespace {

constexpr std::size_t kLongestShown = 40;
constexpr unsigned char kUtf8ContinuationMask = 0xC0;
constexpr unsigned char kUtf8Continuation = 0x80;

template <typename Number>
std::optional<Number> parseDigits(std::string_view digits, int base)
{
    Number value{};
    const char* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value, base);
    return result.ec == std::errc() && result.ptr == end ? std::optional(value) : std::nullopt;
}

char take(std::string_view& rest)
{
    if (rest.empty())
        throw Error("a closing quote is missing");
    const char first = rest.front();
    rest.remove_prefix(1);
    return first;
}

char takeEscaped(std::string_view& rest)
{
    switch (const char letter = take(rest)) {
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 'x':
        return static_cast<char>(parseHexByte(std::string{take(rest), take(rest)}));
    case '"':
    case '\\':
        return letter;
    default:
        throw Error(std::string("unknown escape \\") + letter);
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

Word takeWord(std::string_view& rest)
{
    Word word;
    while (!rest.empty() && !isBlank(rest.front())) {
        char c = take(rest);
        if (c == '=' && word.key.empty())
            word.key = std::exchange(word.value, {});
        else if (c != '"')
            word.value += c;
        else
            while ((c = take(rest)) != '"')
                word.value += c == '\\' ? takeEscaped(rest) : c;
    }
    return word;
}

} // namespace

std::vector<Word> splitWords(std::string_view line)
{
    std::vector<Word> words;
    while (!line.empty() && line.front() != '#') {
        if (isBlank(line.front()))
            line.remove_prefix(1);
        else
            words.push_back(takeWord(line));
    }
    return words;
}

std::int64_t parseInteger(std::string_view text, std::int64_t least, std::int64_t most)
{
    const bool hexadecimal = text.starts_with("0x");
    const auto value = parseDigits<std::int64_t>(text.substr(hexadecimal ? 2 : 0), hexadecimal ? 16 : 10);
    if (!value || *value < least || *value > most)
        throw Error(quotedWord(text) + " is not a number from " + std::to_string(least) + " to " +
                    std::to_string(most));
    return *value;
}

std::uint8_t parseHexByte(std::string_view digits)
{
    const auto value = parseDigits<std::uint8_t>(digits, 16);
    if (!value || digits.size() != 2)
        throw Error(quotedWord(digits) + " is not a pair of hexadecimal digits");
    return *value;
}

std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (std::size_t end = 0; end != std::string_view::npos; text.remove_prefix(end + 1)) {
        end = text.find(separator);
        pieces.push_back(text.substr(0, end));
    }
    return pieces;
}

std::string shortened(std::string_view text)
{
    if (text.size() <= kLongestShown)
        return std::string(text);
    // Cut between characters: a UTF-8 continuation byte is never the first of the rest.
    std::size_t cut = kLongestShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & kUtf8ContinuationMask) == kUtf8Continuation)
        --cut;
    return std::string(text.substr(0, cut)) + "...";
}

std::string quotedWord(std::string_view text)
{
    return "'" + shortened(text) + "'";
}

} // namespace make_config
