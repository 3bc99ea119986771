/*
 * Sends event bits to a process through its kernel task, and receives them for the calling task,
 * where waiting and polling share one path that turns the kernel's errno into a status.
 */
#include "foundation/executive/events.h"

#include "foundation/executive/records.h"
#include "foundation/support/output.h"

namespace korva {

using namespace executive;

namespace {

p2vStatus receive(std::uint32_t bits, bool any, int ticks, std::uint32_t* received)
{
    if (os::eventReceive(bits, any ? os::EventWait::any : os::EventWait::all, ticks, received) == os::kOk)
        return p2vStatus::ok;
    switch (os::errnoGet()) {
    case os::S_eventLib_TIMEOUT:
        return p2vStatus::timeout;
    case os::S_eventLib_NOT_ALL_EVENTS:
        return p2vStatus::unavailable;
    default:
        return p2vStatus::badId;
    }
}

} // namespace

p2vStatus signal_v(Pid pid, std::uint32_t bits)
{
    // Held from the lookup to the send, so that the record and its task cannot change in between.
    const InterruptsOff stable;
    const p2vProc* process = procList.find(pid);
    const bool sent = process && process->task != os::TaskId::none && os::eventSend(process->task, bits) == os::kOk;
    return sent ? p2vStatus::ok : p2vStatus::badId;
}

p2vStatus wait_v(std::uint32_t bits, bool any, std::uint32_t timeout, std::uint32_t* received)
{
    return receive(bits, any, kernelTimeout(timeout), received);
}

p2vStatus get_v(std::uint32_t bits, bool any, std::uint32_t* received)
{
    // Zeroed first, so that the caller finds a defined value even if the receive stores nothing.
    setOutput(received, 0);
    return receive(bits, any, os::kNoWait, received);
}

} // namespace korva
