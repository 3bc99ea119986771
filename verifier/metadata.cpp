#include "metadata.h"

#include "win32.h"

#include <bcrypt.h>

#include <algorithm>
#include <cstdint>

namespace ResourceUtils {
namespace {

/// Precedes each entry, and counts its UTF-16 code units.
using EntryLength = std::uint16_t;

/// Fills `into` from the front of `block`, and leaves the rest there.
template <typename T>
void take(std::span<const std::byte>& block, std::span<T> into)
{
    if (block.size() < into.size_bytes())
        throw Error{L"The container's metadata is incomplete."};
    std::ranges::copy(block.first(into.size_bytes()), std::as_writable_bytes(into).begin());
    block = block.subspan(into.size_bytes());
}

void closeAlgorithm(BCRYPT_ALG_HANDLE algorithm)
{
    BCryptCloseAlgorithmProvider(algorithm, 0);
}

void requireDigestStep(NTSTATUS status)
{
    if (!BCRYPT_SUCCESS(status))
        throw Error{L"The SHA-256 digest could not be computed."};
}

std::array<UCHAR, 32> sha256(std::span<const std::byte> contents)
{
    BCRYPT_ALG_HANDLE opened = nullptr;
    requireDigestStep(BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    const Owned<BCRYPT_ALG_HANDLE, closeAlgorithm> algorithm(opened);

    BCRYPT_HASH_HANDLE created = nullptr;
    requireDigestStep(BCryptCreateHash(algorithm.get(), &created, nullptr, 0, nullptr, 0, 0));
    const Owned<BCRYPT_HASH_HANDLE, BCryptDestroyHash> hash(created);

    std::array<UCHAR, 32> digest{};
    auto* input = reinterpret_cast<UCHAR*>(const_cast<std::byte*>(contents.data()));
    requireDigestStep(BCryptHashData(hash.get(), input, contents.size(), 0));
    requireDigestStep(BCryptFinishHash(hash.get(), digest.data(), digest.size(), 0));
    return digest;
}

} // namespace

Metadata parseMetadata(std::span<const std::byte> block)
{
    Metadata metadata;
    for (std::wstring& entry : metadata) {
        EntryLength length = 0;
        take(block, std::span(&length, 1));
        entry.resize(length);
        take(block, std::span(entry));
    }
    return metadata;
}

std::vector<std::byte> serialiseMetadata(const Metadata& metadata)
{
    static_assert(sizeof(wchar_t) == sizeof(EntryLength));
    std::wstring units;
    for (const std::wstring& entry : metadata)
        units += static_cast<wchar_t>(entry.size()) + entry;

    const auto block = std::as_bytes(std::span(units));
    return {block.begin(), block.end()};
}

std::wstring digestText(std::span<const std::byte> contents)
{
    constexpr std::wstring_view kDigits = L"0123456789abcdef";
    std::wstring text;
    for (const UCHAR byte : sha256(contents))
        text += {kDigits[byte / 16], kDigits[byte % 16]};
    return text;
}

} // namespace ResourceUtils
