/// The values of generic points as text. The screens call a value's type its variation.
#pragma once

#include "foundation/time/calendar.h"
#include "win/api/points.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korva::menus {

enum class ValueForm { unsupported, unsignedNumber, signedNumber, bits, float32, float64, text, time };

struct Variation {
    win::GenericType type;
    ValueForm form = ValueForm::unsupported;
    int bits = 0; ///< Of an integer or a bit string. Fewer than 8 take a byte.
    const char* fieldFormat = nullptr;
    /// What the user may enter for an integer.
    std::int64_t least = 0;
    std::int64_t most = 0;

    /// For integers and bit strings. A signed value is extended to 32 bits.
    [[nodiscard]] std::uint32_t read(const win_generic_value& value) const;
    [[nodiscard]] win_generic_value make(std::uint32_t number) const;
};

struct SystemTimeValue {
    Date date;
    Time time;
    be16 milliseconds;
};
static_assert(sizeof(SystemTimeValue) == 10);

// Both take any number for a type.
Variation variationOf(win::GenericType type);
const char* variationName(win::GenericType type);

/// Of a text, at most 80 characters. `precise` gives all the digits of a floating-point number.
std::string q935_sprintf_generic_value(const win_generic_record& point, bool precise);

/// In groups of four.
std::string bitString(std::uint32_t value, int bits);
/// Reads a right-justified bit string back. Too short a text, or more than 32 bits, gives 0.
std::optional<std::uint32_t> q935_bintoul(std::string_view text, int bits);

std::string timeText(Time time, unsigned milliseconds);
std::string dateText(Date date);
std::string systemTimeText(const SystemTimeValue& value);
/// What follows a value in a field of that width.
const char* cutMark(std::string_view value, std::size_t width);

} // namespace korva::menus
