#include "platform/host/program/firmware_file.h"

#include "platform/host/kernel/address_space.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <fstream>

namespace host {
namespace {

constexpr std::size_t kTrailerSize = 62;
// Readers accept any attributes.
constexpr std::size_t kAttributesOffset = 10;
constexpr std::size_t kAttributesSize = 8;

std::string digestOf(std::string_view data)
{
    std::array<unsigned char, 16> digest{};
    EVP_Digest(data.data(), data.size(), digest.data(), nullptr, EVP_md5(), nullptr);
    std::string text;
    for (const unsigned char byte : digest) {
        constexpr std::string_view kDigits = "0123456789abcdef";
        text += {kDigits[byte / 16], kDigits[byte % 16]};
    }
    return text;
}

std::string trailerOf(FirmwareType type, std::size_t size, const std::string& digest)
{
    std::array<char, 2 * kTrailerSize> text{};
    std::snprintf(text.data(), text.size(), "[%08d;00000002;%08zu;%s]\n", static_cast<int>(type), size, digest.c_str());
    return text.data();
}

} // namespace

std::optional<std::string> readHostFile(const std::filesystem::path& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return std::nullopt;
    std::string content;
    content.reserve(size);
    preferHugePages({reinterpret_cast<std::uint8_t*>(content.data()), size});
    content.resize(size);
    if (!std::ifstream(path, std::ios::binary).read(content.data(), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return content;
}

std::optional<FirmwareFile> readFirmware(const std::filesystem::path& path, FirmwareType type)
{
    std::optional<std::string> data = readHostFile(path);
    if (!data || data->size() < kTrailerSize)
        return std::nullopt;
    const std::string trailer = data->substr(data->size() - kTrailerSize);
    data->resize(data->size() - kTrailerSize);

    const std::string digest = digestOf(*data);
    std::string expected = trailerOf(type, data->size(), digest);
    expected.replace(kAttributesOffset, kAttributesSize, trailer, kAttributesOffset, kAttributesSize);
    if (trailer != expected)
        return std::nullopt;
    return FirmwareFile{std::move(*data), digest};
}

std::string withTrailer(const std::string& data, FirmwareType type)
{
    return data + trailerOf(type, data.size(), digestOf(data));
}

} // namespace host
