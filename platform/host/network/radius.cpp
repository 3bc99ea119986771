#include "platform/host/network/radius.h"

#include "platform/host/board/settings.h"
#include "platform/host/network/off_board.h"
#include "platform/host/network/radius_packet.h"

#include <boost/endian/arithmetic.hpp>
#include <netdb.h>
#include <poll.h>
#include <radcli/radcli.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

namespace host {
namespace {

constexpr int kVendor = 7394;
constexpr int kRoleAttribute = 1;

// The role is declared as a string so that the module gets it as it came, even with a wrong length.
constexpr std::string_view kDictionary = "ATTRIBUTE User-Name 1 string\n"
                                         "ATTRIBUTE User-Password 2 string\n"
                                         "ATTRIBUTE NAS-IP-Address 4 ipaddr\n"
                                         "ATTRIBUTE NAS-IPv6-Address 95 ipv6addr\n"
                                         "VENDOR Korva 7394\n"
                                         "ATTRIBUTE Korva-Role 1 string Korva\n";

struct Server {
    std::string host;
    int port;
    std::string secret;
    int timeoutSeconds;
    int retries;
};

/// Nothing for a setting that is not a number within the bounds.
std::optional<int> numberIn(const std::string& text, int lowest, int highest)
{
    int value = 0;
    const char* end = text.data() + text.size();
    if (std::from_chars(text.data(), end, value).ptr != end || value < lowest || value > highest || text.empty())
        return std::nullopt;
    return value;
}

std::optional<Server> configuredServer()
{
    const std::string address = setting("radius.server").value_or("");
    const std::size_t colon = address.find(':');
    const std::string secret = setting("radius.secret").value_or("");
    const auto port = numberIn(colon == std::string::npos ? "1812" : address.substr(colon + 1), 1, 65535);
    const auto timeout = numberIn(setting("radius.timeout").value_or("3"), 1, 30);
    const auto retries = numberIn(setting("radius.retries").value_or("1"), 0, 5);
    if (address.empty() || colon == 0 || secret.empty() || secret.size() > MAX_SECRET_LENGTH || !port || !timeout ||
        !retries)
        return std::nullopt;
    return Server{address.substr(0, colon), *port, secret, *timeout, *retries};
}

/// The library has taken the attribute apart, and the module wants it whole.
os::AuthReply replyWith(VALUE_PAIR* attributes)
{
    struct VendorHeader {
        std::uint8_t type;
        std::uint8_t length;
        boost::endian::big_uint32_t vendor;
        std::uint8_t vendorType;
        std::uint8_t vendorLength;
    };

    os::AuthReply reply{};
    VALUE_PAIR* role = rc_avpair_get(attributes, kRoleAttribute, kVendor);
    char* value = nullptr;
    unsigned size = 0;
    if (!role || rc_avpair_get_raw(role, &value, &size) != 0)
        return reply;

    reply.attributeLength = std::min(sizeof(VendorHeader) + size, reply.attribute.size());
    const VendorHeader header{PW_VENDOR_SPECIFIC, static_cast<std::uint8_t>(reply.attributeLength), kVendor,
                              kRoleAttribute,
                              static_cast<std::uint8_t>(reply.attributeLength - offsetof(VendorHeader, vendorType))};
    std::memcpy(reply.attribute.data(), &header, sizeof header);
    std::memcpy(&reply.attribute[sizeof header], value, reply.attributeLength - sizeof header);
    return reply;
}

using Dictionary = std::unique_ptr<rc_handle, decltype(&rc_destroy)>;

/// The library decodes the reply's attributes by its dictionary; the exchange itself is ours, since the library
/// takes an answer as genuine without looking at its authenticator.
Dictionary makeDictionary(const Server& server)
{
    Dictionary client(rc_config_init(rc_new()), rc_destroy);
    const auto set = [&](const char* option, const std::string& value) {
        return rc_add_config(client.get(), option, value.c_str(), "board.ini", 0) == 0;
    };
    // The library insists on a server, a time-out and retries, although it sends nothing here.
    if (!client || !set("authserver", server.host) || !set("radius_timeout", "1") || !set("radius_retries", "1") ||
        rc_apply_config(client.get()) != 0 ||
        rc_read_dictionary_from_buffer(client.get(), kDictionary.data(), kDictionary.size()) != 0)
        return {nullptr, rc_destroy};
    return client;
}

/// A UDP socket that takes datagrams from the server alone. Closed without the scheduler: this runs off the board.
struct ServerSocket {
    int fd = -1;
    ServerSocket() = default;
    ServerSocket(const ServerSocket&) = delete;
    ServerSocket& operator=(const ServerSocket&) = delete;
    ~ServerSocket()
    {
        if (fd >= 0)
            close(fd);
    }
};

bool connectTo(ServerSocket& socket, const Server& server)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(server.host.c_str(), std::to_string(server.port).c_str(), &hints, &found) != 0)
        return false;
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
    for (const addrinfo* address = found; address; address = address->ai_next) {
        socket.fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (socket.fd >= 0 && connect(socket.fd, address->ai_addr, address->ai_addrlen) == 0)
            return true;
        if (socket.fd >= 0)
            close(std::exchange(socket.fd, -1));
    }
    return false;
}

/// The address from which the board asks, as the request names it.
std::vector<std::uint8_t> ownAddress(const ServerSocket& socket)
{
    sockaddr_storage own{};
    socklen_t size = sizeof own;
    if (getsockname(socket.fd, reinterpret_cast<sockaddr*>(&own), &size) != 0)
        return {};
    if (own.ss_family == AF_INET6) {
        const auto& address = reinterpret_cast<const sockaddr_in6&>(own).sin6_addr;
        return {address.s6_addr, address.s6_addr + sizeof address.s6_addr};
    }
    const auto& address = reinterpret_cast<const sockaddr_in&>(own).sin_addr;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&address.s_addr);
    return {bytes, bytes + sizeof address.s_addr};
}

struct Answer {
    std::uint8_t code;
    std::vector<std::uint8_t> attributes;
};

/// The first genuine answer to the request within the time-out. A datagram that is not one is dropped as if it had
/// never come, and the wait goes on.
std::optional<Answer> awaitAnswer(const ServerSocket& socket, const RadiusRequest& request, const Server& server)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(server.timeoutSeconds);
    std::vector<std::uint8_t> datagram(kLongestRadiusPacket);
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        pollfd ready{socket.fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t size = recv(socket.fd, datagram.data(), datagram.size(), 0);
        if (size < 0)
            continue;
        if (const auto reply = verifiedReply({datagram.data(), static_cast<std::size_t>(size)}, request, server.secret))
            return Answer{reply->code, {reply->attributes.begin(), reply->attributes.end()}};
    }
    return std::nullopt;
}

std::optional<os::AuthReply> ask(const Server& server, const std::string& name, const std::string& password)
{
    const Dictionary dictionary = makeDictionary(server);
    ServerSocket socket;
    if (!dictionary || !connectTo(socket, server))
        return std::nullopt;
    const auto request = accessRequest(name, password, server.secret, ownAddress(socket));
    if (!request)
        return std::nullopt;

    // Every try sends the same request, so that a late answer to an earlier one still counts.
    for (int tries = 0; tries <= server.retries; ++tries) {
        if (send(socket.fd, request->bytes.data(), request->bytes.size(), 0) < 0)
            continue;
        const auto answer = awaitAnswer(socket, *request, server);
        if (!answer)
            continue;
        if (answer->code != kAccessAccept)
            return std::nullopt;
        const auto& attributes = answer->attributes;
        VALUE_PAIR* pairs = attributes.empty() ? nullptr
                                               : rc_avpair_gen(dictionary.get(), nullptr, attributes.data(),
                                                               static_cast<int>(attributes.size()), 0);
        const os::AuthReply reply = replyWith(pairs);
        rc_avpair_free(pairs);
        return reply;
    }
    return std::nullopt;
}

} // namespace

bool radiusConfigured()
{
    return !setting("radius.server").value_or("").empty();
}

std::optional<os::AuthReply> radiusLogin(std::string_view name, std::string_view password)
{
    // The library would cut a longer password short.
    const auto server = configuredServer();
    if (!server || name.empty() || password.empty() || password.size() > AUTH_PASS_LEN)
        return std::nullopt;

    // The password is copied straight to the host's heap: the task's stack is the board's memory, and can be dumped.
    struct Exchange {
        std::string name;
        std::string password;
        std::optional<os::AuthReply> reply;
    };
    const auto exchange = std::make_shared<Exchange>();
    exchange->name = name;
    exchange->password = password;
    runOffBoard([=] { exchange->reply = ask(*server, exchange->name, exchange->password); });
    return exchange->reply;
}

} // namespace host

int os::radiusServerCount()
{
    return host::configuredServer() ? 1 : 0;
}
