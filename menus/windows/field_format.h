/// A field's format, and the way between its value and its text.
#pragma once

#include <optional>
#include <string>

namespace korva::menus {

constexpr int kMaxFieldWidth = 129;

struct FieldFormat {
    std::string flags;
    int width = 0;
    std::string precision; ///< With its point.
    bool isLong = false;
    bool isShort = false;
    char letter = '\0';

    static std::optional<FieldFormat> parse(const char* format);

    [[nodiscard]] bool leftJustified() const { return flags.starts_with('-'); }
    /// The text with which the editing starts.
    [[nodiscard]] std::string show(const void* value) const;
    /// 0, or with the value untouched `kNumberOutOfRange` or `kNoDigits`.
    [[nodiscard]] int store(std::string text, void* value) const;
};

} // namespace korva::menus
