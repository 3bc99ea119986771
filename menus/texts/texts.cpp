/*
 * Holds the English texts, built at compile time, and picks between them and the selected language
 * on each request. Before registration `text` answers from the English table, afterwards from the
 * language lookup. Local texts used as formats must first match the English conversions, and every
 * format then loses its single "l" before the standard formatting sees it.
 */
#include "menus/texts/texts.h"

#include "foundation/support/text.h"
#include "foundation/system/language.h"

#include <string_view>
#include <vector>

namespace korva {
namespace {

constexpr std::size_t kTextCount = 367;

constexpr auto Q935_english_strs = [] {
    std::array<const char*, kTextCount> texts{};
    // Numbers that the list leaves out give an empty text rather than a null pointer.
    texts.fill("");
// A number of 367 or more stops the compilation, since the table is filled in a constant
// expression.
#define KORVA_TEXT(number, name, english) texts[number] = english;
#include "menus/texts/english.def"
#undef KORVA_TEXT
    return texts;
}();

/// The conversion that starts at a "%", up to and including its letter.
std::string_view conversionAt(std::string_view format, std::size_t start)
{
    // Skips flags, width, precision and length, so "%-10ld" comes back whole. "%%" counts as a
    // conversion of its own, and a "%" with no letter takes the rest of the text.
    const std::size_t letter = format.find_first_not_of("-+ #*.0123456789hlL", start + 1);
    return format.substr(start, letter == std::string_view::npos ? letter : letter - start + 1);
}

std::vector<std::string_view> conversionsOf(std::string_view format)
{
    std::vector<std::string_view> conversions;
    // Going on behind the last conversion keeps the second half of a "%%" from starting a new one.
    for (std::size_t at = format.find('%'); at != std::string_view::npos;
         at = format.find('%', at + conversions.back().size()))
        conversions.push_back(conversionAt(format, at));
    return conversions;
}

std::string withoutLongs(std::string_view format)
{
    std::string result;
    for (std::size_t at = 0; at < format.size();) {
        const std::string_view piece = format[at] == '%' ? conversionAt(format, at) : format.substr(at, 1);
        // "%ld" qualifies and becomes "%d"; "%lld" has a second "l" before the last one and stays.
        // Where a long has 64 bits, "%ld" would otherwise read more than the 32-bit argument that
        // was passed.
        const bool isLong = piece.size() > 2 && piece[piece.size() - 2] == 'l' && piece[piece.size() - 3] != 'l';
        result += piece;
        if (isLong)
            result.erase(result.size() - 2, 1);
        at += piece.size();
    }
    return result;
}

} // namespace

int Q935APPID = -1;

void Q935_init_messages()
{
    // Quietly: the log does not exist yet, and each warning would wait five seconds for it.
    Q935APPID = get_arrptr_english_id("Q935", Q935_english_strs.data(), 1);
}

const char* Label::get() const
{
    return id_ < 0 ? literal_ : menus::text(static_cast<Text>(id_));
}

namespace menus {

const char* text(Text id)
{
    return Q935APPID < 0 ? Q935_english_strs[number(id)] : get_local_str(number(id), Q935APPID);
}

const char* textFormat(Text id)
{
    const char* english = Q935_english_strs[number(id)];
    const char* local = text(id);
    // Flags and widths count as well as letters and order: a local "%5d" against an English "%d"
    // brings back the English text. Otherwise a translation could read arguments that the caller
    // never passed, or read them as the wrong type.
    return conversionsOf(local) == conversionsOf(english) ? local : english;
}

std::string formatText(Text id, ...)
{
    std::va_list arguments;
    va_start(arguments, id);
    std::string result = vcontrollerFormatted(textFormat(id), arguments);
    va_end(arguments);
    return result;
}

std::string controllerFormatted(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::string result = vcontrollerFormatted(format, arguments);
    va_end(arguments);
    return result;
}

std::string vcontrollerFormatted(const char* format, std::va_list arguments)
{
    return vformatted(withoutLongs(format).c_str(), arguments);
}

} // namespace menus
} // namespace korva
