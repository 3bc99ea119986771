/// Lending a window to another process, and what else a window's process asks of others.
#pragma once

#include "foundation/executive/process.h"
#include "menus/windows/window.h"

#include <array>
#include <cstdint>

namespace korva {

/// Starts a process on the window and waits for its end. Its first key is `key::redraw`. Returns what it left with
/// `vr_jam_response_32`, or `key::topMenu` when it could not be started.
int vr_call_subordinate_32(vr_wcb* window, const proc_desc* descriptor, std::uint32_t argument);
int vr_call_subordinate(vr_wcb* window, const proc_desc* descriptor, std::uint32_t argument);

// What such a process finds in its start arguments.
inline vr_wcb* subordinateWindow(const StartArguments& arguments)
{
    return fromAddress<vr_wcb>(arguments[0]);
}
inline std::uint32_t subordinateArgument(const StartArguments& arguments)
{
    return arguments[1];
}

enum class MasterRequest : std::uint8_t {
    keyWanted = 1,
    loginAccepted = 2, ///< The value is the login record.
    loginEnded = 3,
    logOut = 4,
    serialShell = 6,
    hostRelay = 7,
    rawRead = 8,
    networkShell = 12,
    portControl = 13,
};

/// No answer is awaited.
p2vStatus vr_send_master_request_32(vr_wcb* window, MasterRequest type, std::uint32_t value = 0);

/// Announces five routines to the exchange "Q935". 0; 1 when one of them is missing; 2 when nobody takes them.
int vr_bind(std::uint16_t application, const std::array<be32, 5>* block);

} // namespace korva
