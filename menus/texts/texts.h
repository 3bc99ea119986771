/// The menus' texts. They are fetched whenever they are shown, so a change of language applies at once.
#pragma once

#include "foundation/support/big_endian.h"

#include <array>
#include <cstdarg>
#include <string>

namespace korva {

enum class Text : int {
#define KORVA_TEXT(number, name, english) name = (number),
#include "menus/texts/english.def"
#undef KORVA_TEXT
};

/// The key of these texts for `get_local_str`; -1 until they are registered.
extern int Q935APPID;
/// Registers the English texts, and has the language looked up again.
void Q935_init_messages();

/// One of the menus' texts, or an application's own.
class Label {
public:
    constexpr Label() = default;
    constexpr Label(const char* literal) : literal_(literal) {}
    constexpr Label(Text id) : id_(number(id)) {}

    /// Null for no label.
    [[nodiscard]] const char* get() const;

private:
    const char* literal_ = nullptr;
    int id_ = -1;
};

namespace menus {

/// In the selected language. It may come from the configuration: never use it as a format.
const char* text(Text id);
/// The text as a format. A local text counts only when it has the conversions of the English one.
const char* textFormat(Text id);
/// `textFormat`, filled in by `controllerFormatted`.
std::string formatText(Text id, ...);

/// The standard formatting with the controller's widths: "%ld" and "%lu" take 32 bits.
std::string controllerFormatted(const char* format, ...);
std::string vcontrollerFormatted(const char* format, std::va_list arguments);

/// For texts that follow one another, such as the months.
constexpr Text textAfter(Text first, int offset)
{
    return static_cast<Text>(number(first) + offset);
}

/// A table for a "%T" conversion or field, ended by a null.
template <typename... Ids>
std::array<const char*, sizeof...(Ids) + 1> choices(Ids... ids)
{
    return {text(ids)..., nullptr};
}

} // namespace menus
} // namespace korva
