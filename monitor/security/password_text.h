/// The lines of the password file and table, and the salted hashes in them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

constexpr int kHashBytes = 32;
constexpr std::size_t kHashTextLength = 44;
constexpr std::size_t kSaltTextLength = 12;
/// Of a line whose name is empty.
constexpr std::size_t kBareLineLength = kHashTextLength + kSaltTextLength + std::string_view("::\n").size();

/// Hashes the password with the given salt text, or with a new salt. The result is the credential: the hash text
/// followed by the salt text.
std::optional<std::string> password_create(const char* password, std::optional<std::string_view> saltText = {});

/// One line, in place in the text that it was found in.
struct PasswordLine {
    std::string_view text; ///< With its line feed, where it has one.
    std::string_view name; ///< Empty in a line without a colon.
    /// Empty in a line that is too short to hold one.
    std::string_view credential;

    [[nodiscard]] std::string_view hashText() const { return credential.substr(0, kHashTextLength); }
    [[nodiscard]] std::string_view saltText() const { return credential.substr(kHashTextLength); }
};

std::vector<PasswordLine> passwordLines(std::string_view text);
/// Those of the user's lines that hold a credential.
std::vector<PasswordLine> linesOfUser(std::string_view text, std::string_view name);

std::string passwordLine(std::string_view name, std::string_view credential);

} // namespace korva
