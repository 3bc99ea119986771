#include "menus/ports/master.h"

#include "foundation/executive/events.h"
#include "foundation/memory/heap.h"
#include "foundation/serial/tio.h"
#include "foundation/upcalls.h"
#include "menus/logs/login_log.h"
#include "menus/logs/suspension.h"
#include "menus/ports/login.h"
#include "menus/ports/master_keys.h"
#include "menus/ports/modem.h"
#include "menus/ports/output_filter.h"
#include "menus/ports/window_control.h"
#include "monitor/security/login.h"
#include "shell/session.h"

#include <utility>

namespace korva::menus {
namespace {

constexpr std::uint32_t kNoUsersTicks = 4000;
constexpr std::uint32_t kErrorPauseTicks = 100;

/// On a network port this hangs up, and waits for the next caller.
void reopen(vr_master_ctx& port)
{
    port.input.close();
    port.input.open();
}

void reportMissingUsers(vr_master_ctx& port)
{
    constexpr const char* kMessage = "W100: VR II+: Can't find User config: Starting Monitor in Maintenance!";
    // Closing a network port's input would end its session before the message.
    if (port.record.isSerial())
        port.input.close();
    Line line(port.record);
    if (line.open(kSioWrite | kSioWaitSent | kSioWaitIfBusy))
        line.write(std::string("\r\n\n") + kMessage + "\r\n");
    else
        velmoris_logger("%s", kMessage);
    line.close();
    pause_p(kNoUsersTicks);
    reopen(port);
}

void awaitCarriageReturn(vr_master_ctx& port)
{
    for (;;) {
        if (port.record.isSerial() && port.record.hasModem() && !port.carrier) {
            wait_v(kCarrierEvent, kAnyEvent, kNoTimeLimit, nullptr);
            port.input.close();
            init_com_port(port.record);
            port.carrier = true;
            port.input.open();
        }

        const int key = port.input.readFirstKey();
        if (key == key::enter && remainingLockOut(port) == 0)
            return;
        if (key == kLineGone && !port.record.isSerial())
            reopen(port);
        else if (key == kLineGone)
            pause_p(kErrorPauseTicks);
        else if (key == kReadError)
            port.input.configure();
    }
}

bool startSession(vr_master_ctx& port)
{
    takeCarrierEvents();
    tellFilter(port, FilterEvent::open);
    if (!port.output.isOpen())
        return false;
    tellFilter(port, FilterEvent::hideStatus);
    port.state = SessionState::login;
    port.timer.start(port.record.loginSeconds);
    return startLoginWindow(port);
}

/// Gives the current window a key if it wants one, and otherwise reads one. False when that ends the session.
bool forwardKey(vr_master_ctx& port)
{
    if (Window* window = currentWindow(port); window && window->inputWanted)
        if (const auto kept = port.input.takeKept()) {
            q935_send_command(*window, Command::key, *kept);
            return true;
        }

    const int key = port.input.readKey();
    if (key == kReadError)
        port.input.configure();
    if (key < 0)
        return key != kLineGone;

    KeyOutcome outcome = KeyOutcome::forWindow;
    if (port.state == SessionState::loggedIn) {
        port.timer.start(port.user()->flags.autoLogout);
        outcome = handleMasterKey(port, key);
    }
    if (outcome == KeyOutcome::forWindow)
        port.input.keep(key);
    else
        port.input.clear();
    return outcome != KeyOutcome::sessionEnds;
}

void runSession(vr_master_ctx& port)
{
    while (!port.timer.expired && q935_process_requests(port) && callerPresent(port)) {
        if (port.input.raw || port.login.busy)
            port.timer.hold();
        if (!port.input.raw && !forwardKey(port))
            return;
    }
}

void endSession(vr_master_ctx& port)
{
    port.timer.start(0);
    for (Window& window : port.windows)
        window.closing = true;
    log_window_out(port.windows[1], Command::logOut);
    log_window_out(port.windows[0], Command::logOut);
    if (std::exchange(port.login.booked, false))
        user_logout(*port.windows[0].tables.logins, port.taskName());

    tellFilter(port, FilterEvent::endSession);
    for (Window& window : port.windows)
        window.login = nullptr;
    port.login.user = {};
    port.login.busy = false;
    port.state = SessionState::idle;

    if (port.record.isSerial() && port.input.line().isOpen())
        port.input.configure();
    else
        reopen(port);
}

} // namespace

bool callerPresent(vr_master_ctx& port)
{
    if (!port.record.isSerial())
        return korvaTestPort(tioPtyFdGet(port.input.line().descriptor())) != kPortGone;

    const std::uint32_t events = takeCarrierEvents();
    if (events != 0 && port.login.busy)
        signal_v(port.windows[0].process, events);
    if (events == kCarrierEvent)
        port.carrier = true;
    if ((events & kNoCarrierEvent) == 0)
        return true;

    velmoris_logger("W200: Received NO_CARRIER signal");
    port.carrier = false;
    // The next caller is there already, and the idle port is going to wait for one.
    if (events & kCarrierEvent)
        signal_v(port.master, kCarrierEvent);
    return port.login.busy;
}

void q935_master(const StartArguments& arguments)
{
    const auto port = makeOnHeap<vr_master_ctx>(*fromAddress<const vr_port_record>(arguments[0]),
                                                *fromAddress<const Partition>(arguments[1]));
    if (!port)
        giveUp(0);
    setUpPort(*port, arguments[2] == 0);

    for (;;) {
        awaitCarriageReturn(*port);
        if (J779_Security_Available(nullptr) <= 0) {
            reportMissingUsers(*port);
            continue;
        }
        if (startSession(*port))
            runSession(*port);
        endSession(*port);
    }
}

} // namespace korva::menus
