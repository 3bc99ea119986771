#include "tools/config/bytes.h"
#include "tools/config/configuration.h"

#include <numeric>
#include <span>

namespace make_config {

namespace {

constexpr std::size_t kBytesPerRecord = 32;

std::string record(char type, std::size_t addressWidth, std::uint32_t address, std::span<const std::uint8_t> data)
{
    Bytes bytes(1 + addressWidth + data.size() + 1);
    bytes.front() = bytes.size() - 1;
    putNumber(bytes, 1, addressWidth, address);
    putBytes(bytes, 1 + addressWidth, data);
    bytes.back() = ~std::accumulate(bytes.begin(), bytes.end(), 0U);

    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line{'S', type};
    for (const std::uint8_t byte : bytes)
        line += {kDigits[byte / 16], kDigits[byte % 16]};
    return line + '\n';
}

} // namespace

std::string toSRecords(const Bytes& image)
{
    std::string text;
    for (std::size_t offset = 0; offset < image.size(); offset += kBytesPerRecord) {
        const std::size_t length = std::min(kBytesPerRecord, image.size() - offset);
        text += record('3', 4, kLoadAddress + offset, std::span(image).subspan(offset, length));
    }
    return text + record('9', 2, 0, {});
}

} // namespace make_config
