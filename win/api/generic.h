/// The typed values of generic points.
#pragma once

#include "foundation/support/address.h"
#include "win/api/results.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace korva {
namespace win {

/// The types that end in `N`, `text` and `binary` have a variable length.
enum class GenericType : std::uint16_t {
    none = 0,
    boolean = 1,
    bits2 = 2,
    bits8 = 3,
    bits16 = 4,
    bits32 = 5,
    bitsN = 6,
    uint8 = 7,
    uint16 = 8,
    uint32 = 9,
    uintN = 10,
    int8 = 11,
    int16 = 12,
    int32 = 13,
    intN = 14,
    float32 = 15,
    float64 = 16,
    textN = 17,
    text = 18,
    octetsN = 19,
    binaryTime4 = 20,
    binaryTime6 = 21,
    binaryTime10 = 22,
    systemTime = 23, ///< A `Date`, a `Time` and 16 bits of milliseconds.
    counterTime = 24,
    enum8 = 25,
    enum16 = 26,
    binary = 27,
};

/// A result of the copying calls that is no error: the destination has no buffer, so nothing changed.
constexpr win_result kNoBuffer = 1;

constexpr std::size_t kGenericValueSize = 16;
/// What a value can begin with: `std::uint8_t`, `be32`, `BigEndian<float>`, a record of such fields...
template <typename Field>
concept GenericField = std::alignment_of_v<Field>
== 1 && sizeof(Field) <= kGenericValueSize;

} // namespace win

/// A value of fixed length, or the address of one of variable length.
struct win_generic_value {
    std::array<std::uint8_t, win::kGenericValueSize> bytes;

    template <win::GenericField Field>
    static win_generic_value of(const Field& field)
    {
        win_generic_value value{};
        std::memcpy(value.bytes.data(), &field, sizeof field);
        return value;
    }
    template <win::GenericField Field>
    [[nodiscard]] Field as() const
    {
        Field field;
        std::memcpy(static_cast<void*>(&field), bytes.data(), sizeof field);
        return field;
    }

    static win_generic_value at(const void* buffer) { return of(Ptr32<const void>(buffer)); }
    [[nodiscard]] std::uint8_t* buffer() const { return as<Ptr32<std::uint8_t>>(); }
};
static_assert(sizeof(win_generic_value) == 16);

/// 1 for a variable length, 0 for a fixed one, `kBadGenericType` for no type.
int q926_IsVariableData(win::GenericType type);
/// 1 equal, 0 different, -1 for no type or a missing buffer. `length` counts for variable lengths only.
int q926_generic_is_equal(const win_generic_value& a, const win_generic_value& b, win::GenericType type,
                          std::uint32_t length);
/// A variable length goes into the destination's buffer, which must have room. 0, `kNoBuffer` or `kBadGenericType`.
win_result q926_generic_copy(win_generic_value* destination, const win_generic_value& source, win::GenericType type,
                             std::uint32_t length);

} // namespace korva
