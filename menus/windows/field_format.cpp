#include "menus/windows/field_format.h"

#include "foundation/support/text.h"
#include "foundation/system/language.h"
#include "menus/windows/input.h"

#include <cstdlib>

namespace korva::menus {
namespace {

/// 0 where a field needs a width of its own.
struct DefaultWidth {
    std::string_view letters;
    int plain;
    int withLong;
};
constexpr DefaultWidth kDefaultWidths[] = {{"di", 6, 11},  {"u", 5, 10}, {"xX", 4, 8}, {"o", 6, 0},
                                           {"fg", 13, 13}, {"s", 0, 0},  {"T", 1, 1}};

/// Takes up to `most` of the characters off the front.
std::string take(std::string_view& text, std::string_view characters, std::size_t most = 1)
{
    const std::string_view taken = text.substr(0, std::min(text.find_first_not_of(characters), most));
    text.remove_prefix(taken.size());
    return std::string(taken);
}

bool holdsDouble(const FieldFormat& format)
{
    return format.letter == 'f' ? !format.isShort : format.isLong;
}

} // namespace

std::optional<FieldFormat> FieldFormat::parse(const char* format)
{
    constexpr std::string_view kDigits = "0123456789";
    constexpr std::size_t kMostDigits = 3;
    std::string_view rest = format ? format : "";
    if (take(rest, "%").empty())
        return std::nullopt;

    FieldFormat field;
    for (const char* flag : {"-", " +", "0"})
        field.flags += take(rest, flag);
    field.width = static_cast<int>(parseUnsigned(take(rest, kDigits, kMostDigits)).value_or(0));
    if (!take(rest, ".").empty())
        field.precision = "." + take(rest, kDigits, kMostDigits);
    const std::string length = take(rest, "lh");
    field.isLong = length == "l";
    field.isShort = length == "h";
    if (rest.size() != 1)
        return std::nullopt;
    field.letter = rest[0];

    for (const DefaultWidth& row : kDefaultWidths)
        if (row.letters.find(field.letter) != std::string_view::npos) {
            if (field.width == 0)
                field.width = field.isLong ? row.withLong : row.plain;
            return field.width > 0 && field.width <= kMaxFieldWidth ? std::optional(field) : std::nullopt;
        }
    return std::nullopt;
}

std::string FieldFormat::show(const void* value) const
{
    const std::string format = formatted("%%%s%d%s%c", flags.c_str(), width, precision.c_str(), letter);
    const auto size = static_cast<std::size_t>(width);
    if (letter == 's')
        return formatted(format.c_str(), std::string(fieldText({static_cast<const char*>(value), size})).c_str());

    if (letter == 'f' || letter == 'g') {
        std::string text = holdsDouble(*this) ? formatted("%20.18lE", *static_cast<const double*>(value))
                                              : formatted(format.c_str(), *static_cast<const float*>(value));
        subst_decsep(text.data());
        return text;
    }

    std::string text = formatted(format.c_str(), *static_cast<const std::int32_t*>(value));
    if (!isLong && text.size() == size + 1)
        text.erase(1, 1);
    return text;
}

int FieldFormat::store(std::string text, void* value) const
{
    switch (letter) {
    case 's':
        text.erase(text.find_last_not_of(' ') + 1);
        setPaddedText({static_cast<char*>(value), static_cast<std::size_t>(width)}, text);
        return 0;
    case 'x':
    case 'X':
    case 'o':
        *static_cast<std::uint32_t*>(value) = letter == 'o' ? atoo(text.c_str()) : atoh(text.c_str());
        return 0;
    case 'f':
    case 'g':
        reverse_subst_decsep(text.data());
        if (holdsDouble(*this))
            *static_cast<double*>(value) = std::strtod(text.c_str(), nullptr);
        else
            *static_cast<float*>(value) = std::strtof(text.c_str(), nullptr);
        return 0;
    default:
        return vr_atoall(text.c_str(), static_cast<std::int32_t*>(value), isLong, letter);
    }
}

} // namespace korva::menus
