/// The kernel image's record of which tasks serve its two SSH ports.
#pragma once

#include "os/kernel.h"

#include <array>

namespace os {

struct SshPort {
    struct Slot {
        int fd;
        TaskId task;
    };

    int port; ///< 0 while the entry is not in use.
    std::array<Slot, 20> slots;
};

extern std::array<SshPort, 2> l_port_fd_map;

/// The queue on which the SSH side announces sessions to the terminal service.
MsgQId tioInfoMsgQ();
constexpr std::size_t kTioInfoMsgSize = 12;

} // namespace os
