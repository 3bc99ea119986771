#include "menus/ports/window_control.h"

#include "foundation/executive/events.h"
#include "foundation/memory/allocators.h"
#include "foundation/support/guards.h"
#include "foundation/time/clock.h"
#include "menus/ports/login.h"
#include "menus/screens/main_menu.h"
#include "menus/windows/win_client.h"

#include <algorithm>

namespace korva::menus {
namespace {

constexpr std::uint32_t kClosingTicks = 5000;
constexpr std::uint32_t kUnwindingTicks = 1000;
constexpr std::uint32_t kPollTicks = 100;
constexpr int kMostNestedSubordinates = 8;

constexpr vr_key_entry main_master_key_list[] = {
    {key::logOut, Text::keyLogout},  {key::redraw, Text::keyRedraw}, {key::openWindow, Text::keyOpenWindow},
    {key::none, Text::keyBeginning}, {key::none, Text::keyEnd},      {},
};
constexpr vr_key_entry alternate_master_key_list[] = {
    {key::logOut, Text::keyLogout},
    {key::redraw, Text::keyRedraw},
    {key::closeWindow, Text::keyCloseWindow},
    {key::openWindow, Text::keyCloseOtherWindow},
    {key::changeWindow, Text::keyChangeWindow},
    {key::none, Text::keyBeginning},
    {key::none, Text::keyEnd},
    {},
};

void place(Window& window, int rows, int firstRow)
{
    const PreemptionOff consistent;
    window.rows = rows;
    window.firstRow = firstRow;
    window.keyLists[number(KeySlot::master)] = window.fullScreen() ? main_master_key_list : alternate_master_key_list;
}

void q935_create_wcb(vr_master_ctx& port, Window& window, int rows)
{
    window.keyLists = {};
    place(window, rows, rows == kFullWindowRows ? 1 : kLowerWindowRow);
    window.virtualRow = window.plainVirtualRow = 1;
    window.closing = window.held = window.interPartition = false;
    const char name[] = {port.letter(), 'W', &window == port.windows.data() ? 'A' : 'B', 'a', '\0'};
    window.processName = name;
}

bool start(Window& window, p2vName name, std::uint32_t stacks, ProcessEntry* entry, const void* argument)
{
    const PreemptionOff complete;
    window.current = startProcess(name, stacks, entry, argument, &window.owner) == p2vStatus::ok;
    window.process = window.owner;
    window.ownerName = name;
    return window.current;
}

/// The id of a process that has ended may by now be another's.
bool lives(Pid process, p2vName name)
{
    p2vName found{};
    return process != Pid::none && name_p(process, &found) > 0 && found == name;
}

bool endsWithin(const Window& window, std::uint32_t ticks)
{
    for (const std::uint32_t start = rtc_counter(); lives(window.owner, window.ownerName);) {
        if (rtc_counter() - start >= ticks)
            return false;
        wait_v(kChildEndedEvent, kAnyEvent, kPollTicks, nullptr);
    }
    return true;
}

/// The subordinates go first, so that each caller can still give back what it holds.
void deleteProcesses(Window& window)
{
    for (int depth = 0; depth < kMostNestedSubordinates && lives(window.process, window.processName); ++depth) {
        delete_p(window.process);
        if (endsWithin(window, kUnwindingTicks))
            return;
    }
    if (lives(window.owner, window.ownerName))
        delete_p(window.owner);
}

void drain(const vr_channel& channel)
{
    for (p2vMsg message{}; req_x(channel.exchange, &message, kDoNotWait, 0) == p2vStatus::ok;) {
    }
}

} // namespace

Window* currentWindow(vr_master_ctx& port)
{
    const auto current = std::ranges::find(port.windows, true, &Window::current);
    return current == port.windows.end() ? nullptr : &*current;
}

Window& otherWindow(vr_master_ctx& port, const Window& window)
{
    return port.windows[&window == port.windows.data() ? 1 : 0];
}

void q935_send_command(Window& window, Command command, int value, RawAnswer extra)
{
    if (extra == RawAnswer::none)
        window.inputWanted = false;
    const vr_window_command message{.command = command, .value = static_cast<std::int16_t>(value), .extra = extra};
    send_x_timeout(window.commands.exchange, toMessage(message), os::kNoWait);
}

void redrawWindows(vr_master_ctx& port)
{
    for (Window& window : port.windows)
        if (window.runs())
            q935_send_command(window, Command::redraw, key::redraw);
}

bool startLoginWindow(vr_master_ctx& port)
{
    Window& window = port.windows[0];
    q935_create_wcb(port, window, kFullWindowRows);
    window.keyLists = {};
    return start(window, port.nameOf(Role::login), kUsualStacks, window.network ? q935_ssh_login : q935_login, &port);
}

bool q935_start_menu(vr_master_ctx& port)
{
    Window& window = port.windows[port.windows[0].runs() ? 1 : 0];
    Window& other = otherWindow(port, window);
    q935_create_wcb(port, window, other.runs() ? kHalfWindowRows : kFullWindowRows);
    if (!start(window, window.processName, stackWord(768, 3072), q935_main_menu, static_cast<vr_wcb*>(&window)))
        return false;

    if (other.runs()) {
        other.current = false;
        place(other, kHalfWindowRows, 1);
    }
    redrawWindows(port);
    return true;
}

void log_window_out(Window& window, Command command, std::uint32_t patienceTicks)
{
    if (window.runs() && !endsWithin(window, patienceTicks)) {
        window.closing = true;
        q935_send_command(window, command, key::logOut);
        if (!endsWithin(window, kClosingTicks))
            deleteProcesses(window);
    }
    closeWinClients(window);
    window.transferBuffer = gfree(window.transferBuffer);
    window.owner = window.process = Pid::none;
    window.current = window.inputWanted = false;
    window.acksOutstanding = 0;
    drain(window.requests);
    drain(window.commands);
}

void close_window(vr_master_ctx& port, Window& window, Command command)
{
    log_window_out(window, command);
    Window& survivor = otherWindow(port, window);
    survivor.current = true;
    place(survivor, kFullWindowRows, 1);
    redrawWindows(port);
}

} // namespace korva::menus
