/// What the processes of one port share: its master, its output filter, its timer and its windows. They all have the
/// same priority, and each field has one writer.
#pragma once

#include "foundation/executive/process.h"
#include "foundation/support/text.h"
#include "menus/ports/auto_logout.h"
#include "menus/ports/input.h"
#include "menus/windows/messages.h"
#include "win/api/handle.h"

#include <array>
#include <cstdint>
#include <optional>

namespace korva::menus {

constexpr int kMenusPriority = 254;
constexpr std::uint32_t kUsualStacks = stackWord(256, 5120);
constexpr std::uint32_t kTicksPerSecond = 1000;

/// What the start process finds out for all ports of its partition.
struct Partition {
    int id = 0; ///< 0 with a single partition, otherwise counted from 1.
    int count = 1;
    BufferSizes sizes{20, 20, 10, 10, 0};
    Ptr32<vr_app_menu_entry>* menuRoots = nullptr; ///< Null until it is known.
};

/// The last character in the names of a port's exchanges and processes.
enum class Role : char {
    commandsA = '1',
    output = '2',
    requestsB = '3',
    commandsB = '4',
    filter = '5',
    timer = '6',
    login = '7',
    hostRelay = '8',
};

enum class SessionState { idle, login, loggedIn };

struct Window : vr_wcb {
    /// The process that the master started, which may have lent the window to another.
    Pid owner = Pid::none;
    p2vName ownerName{};

    [[nodiscard]] bool runs() const { return owner != Pid::none; }
};

/// Written by the login window.
struct LoginState {
    UserRecord user{};
    bool booked = false; ///< The login log has an entry that waits for its logout.
    /// A dial-back or a lock-out, in which the timer does not run and the carrier may go.
    bool busy = false;
    /// These two outlast the window, so that leaving it gains nothing.
    int failures = 0;
    std::optional<std::uint32_t> lockedSince; ///< A value of `rtc_counter`.
};

struct vr_master_ctx {
    vr_master_ctx(const vr_port_record& port, const Partition& place) : record(port), partition(place) {}

    const vr_port_record record;
    const Partition& partition;
    const Pid master = ownPid();
    Pid filter = Pid::none;

    SessionState state = SessionState::idle;
    bool carrier = false; ///< Once it is lost, the modem has to be initialised again.
    vr_port_block input{record};
    Line output{record}; ///< The filter's.
    std::array<Window, 2> windows;
    AutoLogout timer;
    LoginState login;
    /// For the registrations, which last as long as these.
    win_handle captureHandle{};
    win_handle eventHandle{};

    /// "0" to "Z" for the serial ports, "a" and up for the network ports.
    [[nodiscard]] char letter() const
    {
        return record.isSerial() ? deviceName(record).back()
                                 : static_cast<char>('a' + record.port - kLastSerialPort - 1);
    }
    [[nodiscard]] p2vName nameOf(Role role) const
    {
        const char name[] = {letter(), 'V', 'r', number(role), '\0'};
        return name;
    }
    [[nodiscard]] std::string_view taskName() const { return fieldText(record.taskName); }
    [[nodiscard]] const UserRecord* user() const { return windows[0].login; }
};

/// Creates and starts a process with one argument.
p2vStatus startProcess(p2vName name, std::uint32_t stacks, ProcessEntry* entry, const void* argument, Pid* pid);

inline vr_master_ctx& portOf(const StartArguments& arguments)
{
    return *fromAddress<vr_master_ctx>(arguments[0]);
}

} // namespace korva::menus
