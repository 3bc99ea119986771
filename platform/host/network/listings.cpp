// The board's network, as its user sees it: one loopback interface. Nothing here asks the host or sends a packet.
#include "os/io.h"
#include "os/network.h"
#include "platform/host/kernel/scheduler.h"
#include "platform/host/network/ssh_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <string_view>

namespace os {
namespace {

constexpr char kInterface[] = "lo0";

bool isLoopback(std::uint32_t address)
{
    return address >> IN_CLASSA_NSHIFT == IN_LOOPBACKNET;
}

std::string dotted(std::uint32_t address)
{
    const in_addr raw{htonl(address)};
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &raw, text, sizeof text);
    return text;
}

void showSockets()
{
    constexpr char kRow[] = "%-5s %-22s %-22s %s\n";
    os::puts("Active Internet connections");
    os::printf(kRow, "Prot", "Local Address", "Foreign Address", "State");
    for (const host::SshSocket& socket : host::sshSockets()) {
        const bool listening = socket.peerPort == 0;
        // The strings built here live until the call returns, so their `c_str()` pointers hold for
        // as long as they are read.
        os::printf(kRow, "TCP", ("127.0.0.1:" + std::to_string(socket.port)).c_str(),
                   listening ? "0.0.0.0:*" : ("127.0.0.1:" + std::to_string(socket.peerPort)).c_str(),
                   listening ? "LISTEN" : "ESTABLISHED");
    }
}

void showRoutes()
{
    constexpr char kRow[] = "%-16s %-16s %-6s %s\n";
    os::puts("Routing table");
    os::printf(kRow, "Destination", "Gateway", "Flags", "If");
    os::printf(kRow, "127.0.0.0/8", "127.0.0.1", "U", kInterface);
    os::printf(kRow, "127.0.0.1", "127.0.0.1", "UH", kInterface);
}

} // namespace

int hostGetByName(const char* name, std::uint32_t* address)
{
    // Preset for "localhost", which skips the parse below. Any other name must be a dotted IPv4
    // address; on failure `*address` stays as it was.
    in_addr raw{htonl(INADDR_LOOPBACK)};
    if (std::string_view(name) != "localhost" && inet_pton(AF_INET, name, &raw) != 1)
        return host::fail(ENOENT);
    *address = ntohl(raw.s_addr);
    return kOk;
}

int arpShow()
{
    os::puts("Internet Address   Physical Address    Interface");
    os::puts("(no entries)");
    return kOk;
}

int ifShow(const char* name)
{
    // A null name stands for the one interface there is.
    if (name && std::string_view(name) != kInterface)
        return host::fail(ENXIO);
    os::printf("%s\tLink type:Local loopback\n\tinet 127.0.0.1  mask 255.0.0.0\n\tUP RUNNING LOOPBACK\n", kInterface);
    return kOk;
}

int ipnet_cmd_netstat(int argc, const char* const* argv)
{
    // `argv[1]` is read only when there is exactly one option; any other count leaves the text
    // empty, matches neither listing and ends in EINVAL.
    const std::string_view options = argc == 2 ? argv[1] : "";
    if (options == "-naP")
        showSockets();
    else if (options == "-rn")
        showRoutes();
    else
        return host::fail(EINVAL);
    return kOk;
}

int ping(const char* host, int packets)
{
    std::uint32_t address = 0;
    if (hostGetByName(host, &address) != kOk) {
        os::printf("ping: unknown host '%s'\n", host);
        return kError;
    }
    if (!isLoopback(address)) {
        os::printf("ping: %s: Network is unreachable\n", host);
        // The parameter `host` does not hide the namespace here, as a name before `::` is never
        // taken for a variable.
        return host::fail(ENETUNREACH);
    }

    os::printf("Pinging %s (%s) with 64 bytes of data:\n", host, dotted(address).c_str());
    for (int sequence = 0; sequence < packets; ++sequence) {
        // The pause comes between replies, not before the first: 3 packets take two pauses of a
        // second.
        if (sequence > 0)
            taskDelay(host::kTicksPerSecond);
        // Output that fails ends the run at once, without the summary, rather than pausing on for
        // a reader who gets nothing.
        if (os::printf("Reply from %s bytes=64 seq=%d ttl=64\n", dotted(address).c_str(), sequence) == kError)
            return kError;
    }
    os::printf("%d packets transmitted, %d received, 0%% packet loss\n", packets, packets);
    return kOk;
}

} // namespace os
