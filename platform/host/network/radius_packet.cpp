/*
 * Builds RADIUS access requests and checks the replies, on bytes in memory alone; sending and
 * receiving are the caller's. `accessRequest` draws a fresh identifier and authenticator and
 * appends the name, the hidden password and the board's address. The same request must later be
 * handed to `verifiedReply`, whose digest covers that authenticator and the shared secret. Only
 * attributes of a reply that passed there should go on to `roleAttribute`, which checks their form
 * but not their origin.
 */
#include "platform/host/network/radius_packet.h"

#include <boost/endian/arithmetic.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace host {
namespace {

constexpr std::uint8_t kUserName = 1;
constexpr std::uint8_t kUserPassword = 2;
constexpr std::uint8_t kNasIpAddress = 4;
constexpr std::uint8_t kNasIpv6Address = 95;
// An attribute's length is one byte and counts its own two-byte header: 255 - 2 = 253.
constexpr std::size_t kLongestValue = 253;
/// The password is hidden in blocks of a digest's size.
constexpr std::size_t kBlock = sizeof(Authenticator);
constexpr std::size_t kIpv6AddressSize = 16;
constexpr std::uint8_t kVendorSpecific = 26;
constexpr std::uint32_t kKorvaVendor = 7394;
constexpr std::uint8_t kRoleType = 1;

// Copied to and from packets as it stands, so it must have no padding: 1 + 1 + 2 + 16 = 20 bytes.
// The big-endian type keeps the length in network order and converts it on access.
struct Header {
    std::uint8_t code;
    std::uint8_t identifier;
    boost::endian::big_uint16_t length;
    Authenticator authenticator;
};
static_assert(sizeof(Header) == 20);

using Digest = Authenticator;

/// What begins every attribute, and every sub-attribute of a vendor's.
struct AttributeHeader {
    std::uint8_t type;
    std::uint8_t length; ///< With this header.
};
static_assert(sizeof(AttributeHeader) == 2);

struct VendorHeader {
    AttributeHeader attribute;
    boost::endian::big_uint32_t vendor;
};
static_assert(sizeof(VendorHeader) == 6);

/// The attributes one by one, each whole with its header. False, having seen only those before it, at the first that
/// is shorter than its header or runs past the end.
template <typename Visit>
bool eachAttribute(std::span<const std::uint8_t> attributes, Visit&& visit)
{
    while (!attributes.empty()) {
        if (attributes.size() < sizeof(AttributeHeader))
            return false;
        const std::size_t length = attributes[offsetof(AttributeHeader, length)];
        // A length of 0 would keep the walk on the same bytes for ever, and one beyond the rest
        // would read past the end.
        if (length < sizeof(AttributeHeader) || length > attributes.size())
            return false;
        // The visitor runs before the later attributes are checked, so what it gathers counts only
        // if the walk returns true.
        visit(attributes.first(length));
        attributes = attributes.subspan(length);
    }
    return true;
}

/// MD5 over the pieces in turn.
Digest md5Of(std::initializer_list<std::span<const std::uint8_t>> pieces)
{
    Digest digest{};
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The first step that fails makes `done` false, and the later steps are then skipped.
    bool done = context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) == 1;
    for (const auto piece : pieces)
        done = done && EVP_DigestUpdate(context.get(), piece.data(), piece.size()) == 1;
    unsigned size = 0;
    done = done && EVP_DigestFinal_ex(context.get(), digest.data(), &size) == 1;
    // A digest that could not be made must not match anything: the caller compares it with what came.
    if (!done)
        RAND_bytes(digest.data(), static_cast<int>(digest.size()));
    return digest;
}

std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool append(std::vector<std::uint8_t>& packet, std::uint8_t type, std::span<const std::uint8_t> value)
{
    // Refusing an empty value also makes `accessRequest` fail for an empty name, or when the
    // board's own address could not be found.
    if (value.empty() || value.size() > kLongestValue)
        return false;
    packet.push_back(type);
    packet.push_back(static_cast<std::uint8_t>(2 + value.size()));
    packet.insert(packet.end(), value.begin(), value.end());
    return true;
}

} // namespace

std::vector<std::uint8_t> hiddenPassword(std::string_view password, std::string_view secret,
                                         const Authenticator& requestAuthenticator)
{
    // Rounded up to whole blocks, with at least one even for an empty password: 16 characters take
    // one block, 20 take two, of which the last 12 bytes stay zero.
    const std::size_t blocks = std::max<std::size_t>(1, (password.size() + kBlock - 1) / kBlock);
    std::vector<std::uint8_t> hidden(blocks * kBlock, 0);
    std::copy(password.begin(), password.end(), hidden.begin());
    // The blocks are chained: the first mask is the digest of the secret and the request's
    // authenticator, each later one that of the secret and the hidden block before.
    std::span<const std::uint8_t> previous = requestAuthenticator;
    for (std::size_t block = 0; block < blocks; ++block) {
        const Digest mask = md5Of({bytesOf(secret), previous});
        const std::span<std::uint8_t> piece(&hidden[block * kBlock], kBlock);
        for (std::size_t i = 0; i < piece.size(); ++i)
            piece[i] ^= mask[i];
        // Taken after the XOR, so the next mask depends on the hidden bytes and not on the
        // password's. The server has those too, and can undo the chain.
        previous = piece;
    }
    return hidden;
}

std::optional<RadiusRequest> accessRequest(std::string_view name, std::string_view password, std::string_view secret,
                                           NasAddress nas)
{
    RadiusRequest request{};
    // One draw serves both: the first byte becomes the identifier, the other 16 the authenticator.
    std::uint8_t random[1 + sizeof request.authenticator];
    if (password.size() > kLongestRadiusPassword || RAND_bytes(random, sizeof random) != 1)
        return std::nullopt;
    request.identifier = random[0];
    std::memcpy(request.authenticator.data(), &random[1], request.authenticator.size());

    auto& packet = request.bytes;
    // Leaves room for the header, which is written last because it holds the length of the whole
    // packet.
    packet.resize(sizeof(Header));
    const std::uint8_t nasType = nas.size() == kIpv6AddressSize ? kNasIpv6Address : kNasIpAddress;
    if (!append(packet, kUserName, bytesOf(name)) ||
        !append(packet, kUserPassword, hiddenPassword(password, secret, request.authenticator)) ||
        !append(packet, nasType, nas))
        return std::nullopt;
    // With a name of 5 bytes, a password of 8 and an IPv4 address, the length is 20 + 7 + 18 + 6 =
    // 51.
    const Header header{kAccessRequest, request.identifier, static_cast<std::uint16_t>(packet.size()),
                        request.authenticator};
    std::memcpy(packet.data(), &header, sizeof header);
    return request;
}

std::optional<RadiusReply> verifiedReply(std::span<const std::uint8_t> datagram, const RadiusRequest& request,
                                         std::string_view secret)
{
    Header header;
    if (datagram.size() < sizeof header)
        return std::nullopt;
    std::memcpy(&header, datagram.data(), sizeof header);
    const std::size_t length = header.length;
    // These bounds must come before the spans below: with a length under 20 the subtraction would
    // wrap around. Bytes of the datagram behind the stated length are ignored.
    if (length < sizeof header || length > datagram.size() || length > kLongestRadiusPacket ||
        header.identifier != request.identifier)
        return std::nullopt;

    const auto attributes = datagram.subspan(sizeof header, length - sizeof header);
    const auto codeToLength = datagram.first(offsetof(Header, authenticator));
    // The request's authenticator stands where the reply carries its own, so a reply to another
    // request does not match. The order of the pieces is part of the protocol.
    const Digest expected = md5Of({codeToLength, request.authenticator, attributes, bytesOf(secret)});
    // Compares in a time that does not tell how many leading bytes were right.
    if (CRYPTO_memcmp(expected.data(), header.authenticator.data(), expected.size()) != 0)
        return std::nullopt;
    return RadiusReply{header.code, attributes};
}

// An empty vector means that no role was sent; nothing at all means malformed attributes or more
// than one role.
std::optional<std::vector<std::uint8_t>> roleAttribute(std::span<const std::uint8_t> attributes)
{
    std::vector<std::uint8_t> role;
    bool parsed = true;
    bool twice = false;
    const bool walked = eachAttribute(attributes, [&](std::span<const std::uint8_t> attribute) {
        if (attribute[0] != kVendorSpecific)
            return;
        // A vendor's attribute carries at least one byte of its own.
        VendorHeader header;
        if (attribute.size() <= sizeof header) {
            // The visitor cannot stop the walk, so a fault is kept in a flag and judged after it.
            parsed = false;
            return;
        }
        std::memcpy(&header, attribute.data(), sizeof header);
        if (header.vendor != kKorvaVendor)
            return;
        parsed = parsed && eachAttribute(attribute.subspan(sizeof header), [&](std::span<const std::uint8_t> sub) {
                     if (sub[0] != kRoleType)
                         return;
                     // Of two roles neither is clearly meant, and the second may be the damaged one.
                     if (!role.empty()) {
                         // Once found, a role holds at least 8 bytes, both headers, so `role` is
                         // not empty even if its value is. This also catches a second role in
                         // another attribute of the vendor.
                         twice = true;
                         return;
                     }
                     // Rebuilds the vendor's attribute around this one sub-attribute: one of 7
                     // bytes gives 6 + 7 = 13. The sum fits the byte, as both parts came out of
                     // one attribute of at most 255.
                     header.attribute.length = static_cast<std::uint8_t>(sizeof header + sub.size());
                     role.resize(sizeof header);
                     std::memcpy(role.data(), &header, sizeof header);
                     role.insert(role.end(), sub.begin(), sub.end());
                 });
    });
    if (!walked || !parsed || twice)
        return std::nullopt;
    return role;
}

} // namespace host
