#include "platform/host/network/radius.h"

#include "platform/host/board/settings.h"
#include "platform/host/network/off_board.h"
#include "platform/host/network/radius_packet.h"

#include <boost/endian/arithmetic.hpp>
#include <netdb.h>
#include <poll.h>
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
    if (address.empty() || colon == 0 || secret.empty() || secret.size() > kLongestRadiusSecret || !port || !timeout ||
        !retries)
        return std::nullopt;
    return Server{address.substr(0, colon), *port, secret, *timeout, *retries};
}

/// A refusal when the reply's attributes do not parse.
RadiusAnswer acceptedWith(std::span<const std::uint8_t> attributes)
{
    const auto role = roleAttribute(attributes);
    if (!role)
        return {RadiusVerdict::refused, {}};
    RadiusAnswer answer{RadiusVerdict::accepted, {}};
    os::AuthReply& reply = answer.reply;
    reply.attributeLength = std::min(role->size(), reply.attribute.size());
    std::copy_n(role->begin(), reply.attributeLength, reply.attribute.begin());
    return answer;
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

using Clock = std::chrono::steady_clock;

/// Servers hold their refusals back a while, as long as this at most, to slow down whoever guesses. The last try
/// listens on for at least so long after the first request, and for the refusal's way back besides, however short the
/// configured wait: a refusal that came once the board had given up would count no failed login, and the lock-out
/// would never hold.
constexpr auto kLongestRefusalDelay = std::chrono::seconds(5);
constexpr auto kWayBack = std::chrono::seconds(1);

/// The first genuine answer to the request before the deadline. A datagram that is not one is dropped as if it had
/// never come, and the wait goes on.
std::optional<Answer> awaitAnswer(const ServerSocket& socket, const RadiusRequest& request, const Server& server,
                                  Clock::time_point deadline)
{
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

RadiusAnswer ask(const Server& server, const std::string& name, const std::string& password)
{
    ServerSocket socket;
    if (!connectTo(socket, server))
        return {RadiusVerdict::unanswered, {}};
    const auto request = accessRequest(name, password, server.secret, ownAddress(socket));
    if (!request)
        return {RadiusVerdict::refused, {}};

    // Every try sends the same request, so that a late answer to an earlier one still counts.
    const auto asked = Clock::now();
    for (int tries = 0; tries <= server.retries; ++tries) {
        if (send(socket.fd, request->bytes.data(), request->bytes.size(), 0) < 0)
            continue;
        auto deadline = Clock::now() + std::chrono::seconds(server.timeoutSeconds);
        if (tries == server.retries)
            deadline = std::max(deadline, asked + kLongestRefusalDelay + kWayBack);
        const auto answer = awaitAnswer(socket, *request, server, deadline);
        if (!answer)
            continue;
        if (answer->code != kAccessAccept)
            return {RadiusVerdict::refused, {}};
        return acceptedWith(answer->attributes);
    }
    return {RadiusVerdict::unanswered, {}};
}

} // namespace

bool radiusConfigured()
{
    return !setting("radius.server").value_or("").empty();
}

RadiusAnswer radiusLogin(std::string_view name, std::string_view password)
{
    const auto server = configuredServer();
    if (!server)
        return {RadiusVerdict::unanswered, {}};
    if (name.empty() || password.empty() || password.size() > kLongestRadiusPassword)
        return {RadiusVerdict::refused, {}};

    // The password is copied straight to the host's heap: the task's stack is the board's memory, and can be dumped.
    struct Exchange {
        std::string name;
        std::string password;
        RadiusAnswer answer{RadiusVerdict::unanswered, {}};
    };
    const auto exchange = std::make_shared<Exchange>();
    exchange->name = name;
    exchange->password = password;
    runOffBoard([=] { exchange->answer = ask(*server, exchange->name, exchange->password); });
    return exchange->answer;
}

} // namespace host

int os::radiusServerCount()
{
    return host::configuredServer() ? 1 : 0;
}
