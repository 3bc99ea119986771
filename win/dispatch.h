/// From a code to its routine.
#pragma once

#include "win/blocks.h"

namespace korva::win {

/// All that `win_write` does for an open handle outside service mode.
win_result dispatch(win_handle& handle, win_code code, void* data);

/// Calls a command's routine. `kBadCode` for a code that has no cell.
win_result runCommand(win_handle& handle, win_code code, void* data);
/// Calls an event's routine, and delivers the event as that decides.
win_result win_distribute_event(win_handle& handle, win_code code, void* data);

/// A hook for modules that add commands. This one adds none.
void q926_install_cmds();

struct win_init_record {
    be32 unused1;
    Ptr32<void(std::uint32_t own, std::uint32_t first, std::uint32_t second)> function;
    be32 argument;
    std::array<be32, 2> unused2;
    Ptr32<win_init_record> next;
};
static_assert(sizeof(win_init_record) == 24);

/// Calls each function of such a module's chain with its own argument and these two. Returns 0.
int win_init_functions(win_init_record* chain, std::uint32_t first, std::uint32_t second);

} // namespace korva::win
