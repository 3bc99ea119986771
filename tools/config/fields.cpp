/*
 * Translates the written value of a field into the big-endian bytes of a record. Field::make looks
 * up the type in kTypes and keeps a pointer to its entry; Field::store lets that entry encode the
 * value, then fits the result to the field's size and copies it to its offset.
 */
#include "tools/config/fields.h"

#include "tools/config/bytes.h"
#include "tools/config/words.h"

#include <bit>
#include <charconv>
#include <limits>
#include <type_traits>

namespace make_config {

struct FieldType {
    std::string_view name;
    std::size_t width;
    // May return fewer or more bytes than the field holds; Field::store deals with both.
    Bytes (*encode)(std::string_view value);
};

namespace {

template <typename Number>
std::uint64_t bitsOf(std::string_view text)
{
    if constexpr (std::is_integral_v<Number>) {
        // A negative number is widened with its sign, and putNumber then keeps the low bytes, so
        // -2 as i16 is stored as FF FE.
        return parseInteger(text, std::numeric_limits<Number>::min(), std::numeric_limits<Number>::max());
    } else {
        Number value{};
        const auto result = std::from_chars(text.begin(), text.end(), value);
        // The whole text has to be used up, so "1.5x" is refused although it begins with a number.
        if (result.ec != std::errc() || result.ptr != text.end())
            throw Error(quotedWord(text) + " is not a number");
        return std::bit_cast<std::conditional_t<sizeof value == 4, std::uint32_t, std::uint64_t>>(value);
    }
}

template <typename Number>
constexpr FieldType numbers(std::string_view name)
{
    const auto encode = [](std::string_view list) {
        // A list gives one number per item: "1,2" as u16 becomes 00 01 00 02.
        const auto items = splitAt(list, ',');
        Bytes bytes(items.size() * sizeof(Number));
        for (std::size_t i = 0; i < items.size(); ++i)
            putNumber(bytes, i * sizeof(Number), sizeof(Number), bitsOf<Number>(items[i]));
        return bytes;
    };
    return {name, sizeof(Number), encode};
}

Bytes encodeText(std::string_view text)
{
    return {text.begin(), text.end()};
}

Bytes encodeHex(std::string_view digits)
{
    Bytes bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(parseHexByte(digits.substr(i, 2)));
    return bytes;
}

constexpr FieldType kTypes[] = {
    numbers<std::uint8_t>("u8"),  numbers<std::int8_t>("i8"),    numbers<std::uint16_t>("u16"),
    numbers<std::int16_t>("i16"), numbers<std::uint32_t>("u32"), numbers<std::int32_t>("i32"),
    numbers<float>("f32"),        numbers<double>("f64"),        {"text", 1, encodeText},
    {"bytes", 1, encodeHex},
};

} // namespace

Field Field::make(std::string name, std::string_view type, std::size_t offset)
{
    std::size_t count = 1;
    if (const std::size_t bracket = type.find('['); bracket != std::string_view::npos && type.ends_with(']')) {
        // In "text[8]" the bracket is at 4 of 7 characters, which leaves 7 - 4 - 2 = 1 character,
        // the "8". A type without a closing bracket is looked up as it stands and not found.
        count = parseInteger(type.substr(bracket + 1, type.size() - bracket - 2), 1, 0xFFFF);
        type = type.substr(0, bracket);
    }
    const auto* known = std::ranges::find(kTypes, type, &FieldType::name);
    if (known == std::end(kTypes))
        throw Error("unknown type " + quotedWord(type));
    return {std::move(name), known, count, offset};
}

std::size_t Field::size() const
{
    return type->width * count;
}

void Field::store(Bytes& record, std::string_view value) const
{
    Bytes bytes = type->encode(value);
    // Tested before the resize, which would otherwise cut off a long value silently. A short one
    // is filled up: "1,2" in a u16[4] is followed by four zero bytes. The record must already
    // reach to the end of the field, as putBytes does not extend it.
    if (bytes.size() > size())
        throw Error(quotedWord(value) + " is too long for the field " + shortened(name));
    bytes.resize(size());
    putBytes(record, offset, bytes);
}

} // namespace make_config
