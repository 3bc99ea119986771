#include "foundation/support/base64.h"

namespace korva {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPadding = '=';
constexpr std::size_t kGroupLength = 4;
constexpr int kDigitBits = 6;
constexpr int kByteBits = 8;

} // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes)
{
    std::string text;
    std::uint32_t pending = 0;
    int bits = 0;
    for (const std::uint8_t byte : bytes) {
        pending = pending << kByteBits | byte;
        for (bits += kByteBits; bits >= kDigitBits; bits -= kDigitBits)
            text += kAlphabet[(pending >> (bits - kDigitBits)) % kAlphabet.size()];
    }
    if (bits > 0)
        text += kAlphabet[(pending << (kDigitBits - bits)) % kAlphabet.size()];
    while (text.size() % kGroupLength != 0)
        text += kPadding;
    return text;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text)
{
    if (text.size() % kGroupLength != 0)
        return std::nullopt;
    for (int padding = 0; padding < 2 && text.ends_with(kPadding); ++padding)
        text.remove_suffix(1);

    std::vector<std::uint8_t> bytes;
    std::uint32_t pending = 0;
    int bits = 0;
    for (const char character : text) {
        const std::size_t digit = kAlphabet.find(character);
        if (digit == std::string_view::npos)
            return std::nullopt;
        pending = pending << kDigitBits | static_cast<std::uint32_t>(digit);
        bits += kDigitBits;
        if (bits >= kByteBits) {
            bits -= kByteBits;
            bytes.push_back(static_cast<std::uint8_t>(pending >> bits));
        }
    }
    return bytes;
}

} // namespace korva
