#include "os/ssh_ports.h"

std::array<os::SshPort, 2> os::l_port_fd_map;
