#include "monitor/security/password_text.h"

#include "foundation/support/base64.h"
#include "monitor/security/secrets.h"
#include "os/network.h"

#include <array>
#include <cstdint>

namespace korva {
namespace {

constexpr std::size_t kSaltBytes = 8;
constexpr std::size_t kCredentialLength = kHashTextLength + kSaltTextLength;

/// The last byte stays zero, for whoever takes a salt for a text.
std::optional<std::vector<std::uint8_t>> random_salt()
{
    std::vector<std::uint8_t> salt(kSaltBytes);
    if (os::ipcom_random_bytes(std::span(salt).first(kSaltBytes - 1)) != os::kOk)
        return std::nullopt;
    return salt;
}

PasswordLine parseLine(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return {text, {}, {}};

    const std::string_view credential = text.substr(colon + 1, kCredentialLength);
    const bool whole = credential.size() == kCredentialLength && credential.find_first_of(":\n") == std::string::npos;
    return {text, text.substr(0, colon), whole ? credential : std::string_view()};
}

} // namespace

std::optional<std::string> password_create(const char* password, std::optional<std::string_view> saltText)
{
    const auto salt = saltText ? base64_decode(*saltText) : random_salt();
    if (!salt || salt->size() != kSaltBytes)
        return std::nullopt;

    std::array<std::uint8_t, kHashBytes> hash{};
    if (os::ipcom_auth_hash_get() != kHashBytes ||
        os::ipcom_auth_hash(password, salt->data(), salt->size(), hash.data()) != os::kOk)
        return std::nullopt;

    std::string credential = base64_encode(hash) + base64_encode(*salt);
    wipe(hash.data(), hash.size());
    return credential;
}

std::vector<PasswordLine> passwordLines(std::string_view text)
{
    std::vector<PasswordLine> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(parseLine(end == std::string_view::npos ? text : text.substr(0, end + 1)));
        text.remove_prefix(lines.back().text.size());
    }
    return lines;
}

std::vector<PasswordLine> linesOfUser(std::string_view text, std::string_view name)
{
    std::vector<PasswordLine> lines = passwordLines(text);
    std::erase_if(lines,
                  [&](const auto& line) { return name.empty() || line.name != name || line.credential.empty(); });
    return lines;
}

std::string passwordLine(std::string_view name, std::string_view credential)
{
    return std::string(name).append(":").append(credential).append(":\n");
}

} // namespace korva
