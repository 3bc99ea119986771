/*
 * Runs the listening side of the SSH daemon and keeps the table of its connections. Starting it
 * parses the host ports from a setting, loads the host key and opens a loopback listener for each
 * service whose board port is not zero. A readable listener leads to `acceptConnection`, which
 * checks the limits, lets libssh take the socket and spawns a task that serves the connection and
 * then removes its entry. These steps share `server`, whose `identity` also marks whether the
 * daemon is running.
 */
#include "platform/host/network/ssh_server.h"

#include "os/io.h"
#include "os/network.h"
#include "os/ssh_ports.h"
#include "platform/host/board/settings.h"
#include "platform/host/network/host_fd.h"
#include "platform/host/network/ssh_connection.h"
#include "platform/host/network/ssh_keys.h"

#include <libssh/server.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstring>
#include <list>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace host {
namespace {

constexpr std::string_view kDaemonName = "ipssh";
/// Logged in or not.
constexpr std::size_t kMostConnections = 20;
/// A refusal that waits for room among the lock-out's names keeps its connection, however its client behaves, so
/// that one client host can hold at most this many and leave the rest to the others.
constexpr std::ptrdiff_t kMostConnectionsOfOneHost = kMostConnections / 2;

// `port` is the board's port number, from the system variable, and not the loopback port to which
// the socket is bound.
struct Listener {
    HostFd socket;
    int port = 0;
};

struct Connection {
    SshSocket socket;
    in_addr_t peer;
};

struct Server {
    std::unique_ptr<ssh_bind_struct, decltype(&ssh_bind_free)> identity{nullptr, ssh_bind_free};
    std::array<Listener, 2> listeners;
    std::list<Connection> connections;
};
/// Never destroyed: tasks that refer to it may outlive `main`.
Server& server = *new Server;

// The whole text must be a decimal number from 1 to 65535: "22x" leaves a rest and "70000"
// overflows, so both give nothing.
std::optional<std::uint16_t> portNumber(std::string_view text)
{
    std::uint16_t port = 0;
    const auto result = std::from_chars(text.begin(), text.end(), port);
    return result.ec == std::errc() && result.ptr == text.end() && port != 0 ? std::optional(port) : std::nullopt;
}

void acceptConnection(SshService service, const Listener& listener)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    HostFd socket(
        accept4(listener.socket.get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!socket || server.connections.size() >= kMostConnections)
        return;
    const in_addr_t host = peer.sin_addr.s_addr;
    if (std::ranges::count(server.connections, host, &Connection::peer) >= kMostConnectionsOfOneHost)
        return;
    const int on = 1;
    setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    const std::shared_ptr<ssh_session_struct> session(ssh_new(), ssh_free);
    if (!session)
        return;
    const int accepted = ssh_bind_accept_fd(server.identity.get(), session.get(), socket.get());
    // Whether or not the call succeeded, the session may now own the descriptor. Releasing it here
    // in that case keeps it from being closed twice; otherwise `socket` still closes it.
    if (ssh_get_fd(session.get()) == socket.get())
        socket.release();
    if (accepted != SSH_OK)
        return;

    // The entry is made before the task, which erases it by this iterator. Erasing other entries
    // of a list leaves the iterator valid.
    const auto entry =
        server.connections.insert(server.connections.end(), {{listener.port, ntohs(peer.sin_port)}, host});
    // The closure shares ownership of the session, which therefore outlives this function and is
    // freed with the last copy.
    const auto serve = [service, session, entry] {
        serveSshConnection(service, session.get());
        server.connections.erase(entry);
    };
    if (spawn("ipssh_" + std::to_string(entry->socket.peerPort), kConnectionPriority, serve) == os::TaskId::none)
        server.connections.erase(entry);
}

HostFd listenOnLoopback(std::uint16_t port)
{
    HostFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const sockaddr_in address{
        .sin_family = AF_INET, .sin_port = htons(port), .sin_addr{htonl(INADDR_LOOPBACK)}, .sin_zero{}};
    const int on = 1;
    if (socket && setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
        bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        listen(socket.get(), SOMAXCONN) == 0)
        return socket;

    os::printErr("ipssh: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
    return HostFd();
}

bool offer(SshService service, const char* portVariable, std::uint16_t hostPort)
{
    const auto index = static_cast<std::size_t>(service);
    const int port = os::ipcom_sysvar_get_as_int(portVariable, 0);
    os::l_port_fd_map[index].port = port;
    // Port 0 turns the service off, which is no failure: the start goes on without this listener.
    if (port == 0)
        return true;

    Listener& listener = server.listeners[index];
    listener = {listenOnLoopback(hostPort), port};
    if (listener.socket)
        watchHostFd(listener.socket.get(), POLLIN,
                    [service, &listener](short) { acceptConnection(service, listener); });
    return static_cast<bool>(listener.socket);
}

bool loadIdentity()
{
    const auto text = provideHostKeys();
    ssh_key key = text ? importHostKey(*text) : nullptr;
    if (!key) {
        os::printErr("ipssh: the host key %s is not usable\n", keyPath("/ram", kRsaKeyFile).c_str());
        return false;
    }

    // The host's own server configuration has no say here.
    const bool readHostConfiguration = false;
    server.identity.reset(ssh_bind_new());
    if (server.identity &&
        ssh_bind_options_set(server.identity.get(), SSH_BIND_OPTIONS_PROCESS_CONFIG, &readHostConfiguration) ==
            SSH_OK &&
        ssh_bind_options_set(server.identity.get(), SSH_BIND_OPTIONS_IMPORT_KEY, key) == SSH_OK)
        return true;
    ssh_key_free(key);
    return false;
}

// Connections that are already being served go on: their entries and tasks are not touched here.
void stop()
{
    for (Listener& listener : server.listeners)
        listener.socket = HostFd();
    server.identity.reset();
}

} // namespace

std::optional<SshPorts> parseSshPorts(std::string_view text)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    // For example, "2022,2023" gives the menus 2022 and the shell 2023. Equal ports are refused,
    // as each service needs a loopback port of its own.
    const auto menus = portNumber(text.substr(0, comma));
    const auto shell = portNumber(text.substr(comma + 1));
    if (!menus || !shell || menus == shell)
        return std::nullopt;
    return SshPorts{*menus, *shell};
}

std::vector<SshSocket> sshSockets()
{
    std::vector<SshSocket> sockets;
    // A service that is turned off has no socket and is left out. A peer port of 0 marks a
    // listener.
    for (const Listener& listener : server.listeners)
        if (listener.socket)
            sockets.push_back({listener.port, 0});
    for (const Connection& connection : server.connections)
        sockets.push_back(connection.socket);
    return sockets;
}

} // namespace host

int os::ipcom_ipd_start(const char* name)
{
    using namespace host;
    const auto ports = parseSshPorts(setting(kSshPortsSetting).value_or(""));
    if (name != kDaemonName || !ports)
        return IPCOM_ERR_FAILED;
    if (server.identity)
        return IPCOM_ERR_DUPLICATE;

    // A client that vanishes must not take the board with it.
    std::signal(SIGPIPE, SIG_IGN);
    // The key comes first, since accepting a connection needs `server.identity`. After a failure,
    // `stop` closes a listener that was already open and clears the identity, so that a later
    // start is not taken for a duplicate.
    if (loadIdentity() && offer(SshService::menus, "ipssh.port2", ports->menus) &&
        offer(SshService::shell, "ipssh.port", ports->shell))
        return kOk;
    stop();
    return IPCOM_ERR_FAILED;
}

int os::ipcom_ipd_kill(const char* name)
{
    if (name != host::kDaemonName || !host::server.identity)
        return IPCOM_ERR_FAILED;
    host::stop();
    return kOk;
}
