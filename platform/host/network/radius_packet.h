/// The packets of a RADIUS login: the Access-Request that the board sends, and the check that an answer is the
/// server's own answer to it. Pure functions, so that they run on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace host {

constexpr std::uint8_t kAccessRequest = 1;
constexpr std::uint8_t kAccessAccept = 2;
/// No RADIUS packet is longer.
constexpr std::size_t kLongestRadiusPacket = 4096;
/// The board's own limits: a longer secret is no setting, and a longer password is refused before anything is sent.
constexpr std::size_t kLongestRadiusSecret = 96;
constexpr std::size_t kLongestRadiusPassword = 112;

using Authenticator = std::array<std::uint8_t, 16>;

struct RadiusRequest {
    std::uint8_t identifier;
    Authenticator authenticator;
    std::vector<std::uint8_t> bytes;
};

/// What the board says of itself: the address from which it asks, IPv4 (4 bytes) or IPv6 (16).
using NasAddress = std::span<const std::uint8_t>;

/// An Access-Request with the name, the password hidden with the secret, and the board's address. Nothing when the
/// random authenticator cannot be made or a value is too long for its attribute.
[[nodiscard]] std::optional<RadiusRequest> accessRequest(std::string_view name, std::string_view password,
                                                         std::string_view secret, NasAddress nas);

/// The password as the User-Password attribute carries it.
[[nodiscard]] std::vector<std::uint8_t> hiddenPassword(std::string_view password, std::string_view secret,
                                                       const Authenticator& requestAuthenticator);

struct RadiusReply {
    std::uint8_t code;
    std::span<const std::uint8_t> attributes;
};

/// The reply, if the datagram answers the request and its Response Authenticator was made with the secret. Bytes past
/// the packet's own length are padding and do not count; anything else is no answer at all.
[[nodiscard]] std::optional<RadiusReply> verifiedReply(std::span<const std::uint8_t> datagram,
                                                       const RadiusRequest& request, std::string_view secret);

/// The vendor-specific attribute that names the user's role, as the module reads it: the vendor's header and the
/// role's own sub-attribute as it came, which is the attribute itself when the role travels alone in it. Empty when
/// the reply names no role. Nothing when the attributes do not parse: one runs past the end, is shorter than its own
/// header, or one of the vendor's attributes does not divide into sub-attributes exactly; and when it names two roles.
/// A server that meant a role and sent it damaged must not leave the user with their own rights.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> roleAttribute(std::span<const std::uint8_t> attributes);

} // namespace host
