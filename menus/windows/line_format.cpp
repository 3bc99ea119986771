#include "menus/windows/line_format.h"

#include "foundation/support/text.h"
#include "menus/windows/display.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace korva {
namespace {

constexpr int kMaxWidth = 132;
constexpr int kMaxPrecision = 37;
constexpr int kBitsInGroup = 4;
constexpr int kBitsInWord = 32;

std::string binaryText(std::uint32_t value, int digits, bool zeroFill)
{
    const int count = std::max({static_cast<int>(std::bit_width(value)), zeroFill ? digits : 0, 1});
    std::string text;
    for (int bit = count - 1; bit >= 0; --bit) {
        text += bit < kBitsInWord && (value >> bit & 1) != 0 ? '1' : '0';
        if (bit > 0 && bit % kBitsInGroup == 0)
            text += ' ';
    }
    return text;
}

void pad(std::string& text, std::size_t width, bool right)
{
    if (text.size() < width)
        text.insert(right ? 0 : text.size(), width - text.size(), ' ');
}

struct Conversion {
    bool left = false;
    bool zeroFill = false;
    const char* positiveSign = "";
    int width = 0;
    int precision = 0;
};

std::string fitted(const std::string& sign, const std::string& digits, const Conversion& conversion)
{
    const auto width = static_cast<std::size_t>(conversion.width);
    std::string text = sign + digits;
    if (width > 0 && text.size() > width)
        return std::string(width, '*');
    if (conversion.zeroFill && !conversion.left && text.size() < width)
        text.insert(sign.size(), width - text.size(), '0');
    pad(text, width, !conversion.left);
    return text;
}

std::string textField(const char* source, const Conversion& conversion)
{
    const std::size_t most = conversion.width > 0 ? conversion.width : menus::kMaxLineLength;
    std::string text(source ? source : "", source ? strnlen(source, most) : 0);
    pad(text, std::min<std::size_t>(conversion.precision, most), !conversion.left);
    return text;
}

class Formatter {
public:
    Formatter(const char* format, std::va_list* arguments) : at_(format), arguments_(arguments) {}

    std::string line()
    {
        std::string text;
        while (*at_ != '\0' && text.size() < menus::kMaxLineLength)
            text += accept('%') ? converted() : accept('\\') ? escaped() : nextCharacter();
        return text.substr(0, menus::kMaxLineLength);
    }

private:
    bool accept(char c) { return *at_ == c && ++at_; }
    std::string nextCharacter() { return *at_ == '\0' ? "" : std::string(1, *at_++); }

    template <typename T>
    T argument()
    {
        return va_arg(*arguments_, T); // NOLINT(clang-analyzer-valist.Uninitialized)
    }

    static std::optional<std::uint32_t> digitAt(const char* at, int base) { return parseUnsigned({at, 1}, base); }

    std::string escaped()
    {
        const bool hexadecimal = *at_ == 'x' && digitAt(at_ + 1, 16) && accept('x');
        const int base = hexadecimal ? 16 : 8;
        if (!digitAt(at_, base))
            return nextCharacter();
        std::uint32_t value = 0;
        for (; digitAt(at_, base); ++at_)
            value = value * base + *digitAt(at_, base);
        return std::string(1, static_cast<char>(value));
    }

    int count(int most)
    {
        if (accept('*'))
            return std::clamp(argument<int>(), 0, most);
        int value = 0;
        for (; digitAt(at_, 10); ++at_)
            value = std::min(value * 10 + (*at_ - '0'), most);
        return value;
    }

    Conversion readConversion()
    {
        Conversion conversion;
        for (; *at_ != '\0' && std::strchr(" #+-", *at_); ++at_) {
            conversion.left |= *at_ == '-';
            if (*at_ == '+' || (*at_ == ' ' && *conversion.positiveSign == '\0'))
                conversion.positiveSign = *at_ == '+' ? "+" : " ";
        }
        conversion.zeroFill = accept('0');
        conversion.width = count(kMaxWidth);
        if (accept('.'))
            conversion.precision = count(kMaxPrecision);
        if (*at_ == 'h' || *at_ == 'l' || *at_ == 'L')
            ++at_;
        return conversion;
    }

    std::string converted()
    {
        if (accept('T')) {
            const int index = argument<int>();
            return argument<const char* const*>()[index];
        }
        Conversion conversion = readConversion();
        if (accept('d') || accept('i')) {
            const std::int64_t value = argument<std::int32_t>();
            return fitted(value < 0 ? "-" : conversion.positiveSign, std::to_string(std::abs(value)), conversion);
        }
        if (accept('u'))
            return fitted(conversion.positiveSign, std::to_string(argument<std::uint32_t>()), conversion);
        for (const char* format : {"%o", "%x", "%X"})
            if (accept(format[1]))
                return fitted("", formatted(format, argument<std::uint32_t>()), conversion);
        if (accept('b')) {
            const std::string digits = binaryText(argument<std::uint32_t>(), conversion.width, conversion.zeroFill);
            conversion.width += (conversion.width - 1) / kBitsInGroup;
            return fitted("", digits, conversion);
        }
        if (accept('c'))
            return std::string(1, static_cast<char>(argument<int>()));
        return accept('s') ? textField(argument<const char*>(), conversion) : nextCharacter();
    }

    const char* at_;
    std::va_list* arguments_;
};

} // namespace

std::string menus::formatLine(const char* format, std::va_list arguments)
{
    std::va_list remaining;
    va_copy(remaining, arguments);
    std::string line = Formatter(format, &remaining).line();
    va_end(remaining);
    return line;
}

int q935_ulbtoa(std::uint32_t value, char* text, int digits, bool zeroFill)
{
    const std::string binary = binaryText(value, digits, zeroFill);
    setText({text, binary.size() + 1}, binary);
    return static_cast<int>(binary.size());
}

int q935_pad_value(char* text, int width, bool right)
{
    const auto size = static_cast<std::size_t>(std::max(width, 0));
    std::string padded = text;
    const auto length = static_cast<int>(padded.size());
    pad(padded, size, right);
    setText({text, size + 1}, padded);
    return length;
}

} // namespace korva
