#include "foundation/executive/typed_names.h"

#include "foundation/support/big_endian.h"

#include <bit>
#include <cstdio>

namespace korva {
namespace {

// As the first hexadecimal digit of a name, these are the codes of the type letters that they look like.
constexpr unsigned kKindA = 0xA;
constexpr unsigned kKindB = 0xB;
constexpr unsigned kNumbersPerKind = 0x1000;

struct EncodedName {
    be16 kindAndNumber;
    char character;
    std::uint8_t instance;
};

} // namespace

int vr_encode_name(NameArea* area, unsigned kind, unsigned number, char character, unsigned instance)
{
    if (kind != kKindA && kind != kKindB)
        return -1;
    const EncodedName name = {static_cast<std::uint16_t>(kind * kNumbersPerKind + number % kNumbersPerKind), character,
                              static_cast<std::uint8_t>(instance)};
    *area = {std::bit_cast<p2vName>(name), '\0'};
    return 0;
}

int vr_convert_name(NameArea* area, const char* text)
{
    unsigned kind = 0;
    unsigned number = 0;
    char character = 0;
    unsigned instance = 0;
    if (std::sscanf(text, "%1x%3u-%c-%u", &kind, &number, &character, &instance) != 4)
        return -1;
    return vr_encode_name(area, kind, number, character, instance);
}

int vr_decode_name(p2vName name, char* text)
{
    return p2vDecodeName(name, text, kOwnPartition);
}

} // namespace korva
