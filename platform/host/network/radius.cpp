#include "platform/host/network/radius.h"

#include "platform/host/board/settings.h"
#include "platform/host/network/off_board.h"

#include <boost/endian/arithmetic.hpp>
#include <radcli/radcli.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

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

using Client = std::unique_ptr<rc_handle, decltype(&rc_destroy)>;

Client makeClient(const Server& server)
{
    Client client(rc_config_init(rc_new()), rc_destroy);
    const auto set = [&](const char* option, const std::string& value) {
        return rc_add_config(client.get(), option, value.c_str(), "board.ini", 0) == 0;
    };
    // The library insists on a time-out and retries here, although each request brings its own.
    if (!client || !set("authserver", server.host) || !set("radius_timeout", "1") || !set("radius_retries", "1") ||
        rc_apply_config(client.get()) != 0 ||
        rc_read_dictionary_from_buffer(client.get(), kDictionary.data(), kDictionary.size()) != 0)
        return {nullptr, rc_destroy};

    // As a part of the option, the secret could hold no blank or comma.
    rc_conf_srv(client.get(), "authserver")->secret[0] = strdup(server.secret.c_str());
    return client;
}

std::optional<os::AuthReply> ask(Server server, const std::string& name, const std::string& password)
{
    const Client client = makeClient(server);
    if (!client)
        return std::nullopt;

    SEND_DATA request{};
    rc_buildreq(client.get(), &request, PW_ACCESS_REQUEST, server.host.data(), static_cast<unsigned short>(server.port),
                server.secret.data(), server.timeoutSeconds, server.retries);
    const bool accepted = rc_avpair_add(client.get(), &request.send_pairs, PW_USER_NAME, name.c_str(), -1, 0) &&
                          rc_avpair_add(client.get(), &request.send_pairs, PW_USER_PASSWORD, password.c_str(), -1, 0) &&
                          rc_send_server(client.get(), &request, nullptr, AUTH) == OK_RC;
    const auto reply = accepted ? std::optional(replyWith(request.receive_pairs)) : std::nullopt;
    rc_avpair_free(request.send_pairs);
    rc_avpair_free(request.receive_pairs);
    return reply;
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
