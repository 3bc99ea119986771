/// The SSH server. It listens on loopback only, on the two ports of the setting "ssh.ports" ("MENUS,SHELL"), which
/// stand for the ports that the module asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

constexpr std::string_view kSshPortsSetting = "ssh.ports";

/// In the order of `os::l_port_fd_map`.
enum class SshService { menus, shell };

struct SshPorts {
    std::uint16_t menus;
    std::uint16_t shell;
};
/// Nothing unless the text is two different port numbers with a comma between them.
std::optional<SshPorts> parseSshPorts(std::string_view text);

/// With the ports that the controller has, not the host's.
struct SshSocket {
    int port;
    int peerPort; ///< 0 for one that listens.
};
std::vector<SshSocket> sshSockets();

} // namespace host
