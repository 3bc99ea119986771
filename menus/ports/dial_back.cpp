#include "foundation/executive/events.h"
#include "menus/ports/login.h"
#include "menus/ports/modem.h"
#include "menus/windows/input.h"

#include <algorithm>

namespace korva::menus {
namespace {

constexpr std::uint32_t kConnectTicks = 60000;
constexpr std::uint32_t kPauseBeforeReset = 5000;
constexpr std::uint32_t kPollTicks = 100;
/// Divided by the baud rate, the ticks in which the last notice leaves the line.
constexpr std::uint32_t kNoticeBitTicks = 560000;

void send(vr_wcb* window, const std::vector<ModemStep>& script)
{
    for (const ModemStep& step : script) {
        writeAt(window, Attribute::normal, 0, 0, step.command);
        pauseWindow(window, step.pause);
    }
}

ModemStep dialCommand(const vr_port_record& record, const UserRecord& user)
{
    const std::string prefix(fieldText(record.dialPrefix));
    return {(prefix.empty() ? "ATD" : prefix) + std::string(fieldText(user.dialBackNumber)) + '\r', 0};
}

bool userAgrees(vr_wcb* window, const vr_port_record& record)
{
    vr_display_dialog_line_32(window, text(Text::callBackPrompt));
    const int key = vr_get_key_timeout_32(window, record.loginSeconds * kTicksPerSecond);
    if (key == key::logOut || key == key::timeout)
        return false;
    vr_display_dialog_line_32(window, text(Text::callBackStarted));
    return true;
}

/// True when the line is really free: otherwise whoever called could pretend to be called.
bool hangUp(vr_wcb* window, const vr_port_record& record, const UserRecord& user)
{
    takeCarrierEvents();
    pauseWindow(window, kModemPauseTicks + kNoticeBitTicks / kBaudRates[menuBaudCode(record.baudRate)]);
    send(window, modemScript(record, ModemOccasion::dialBack));
    pauseWindow(window, std::max<int>(user.dialBackDelay, 0) * kTicksPerSecond);
    return takeCarrierEvents() == kNoCarrierEvent;
}

bool dialAndAwaitCarrier(vr_wcb* window, const ModemStep& dial)
{
    q935_flush(window);
    send(window, {dial});
    for (std::uint32_t waited = 0; waited < kConnectTicks && !window->closing; waited += kPollTicks)
        if (wait_v(kCarrierEvent, kAnyEvent, kPollTicks, nullptr) == p2vStatus::ok)
            return true;
    return false;
}

/// The port reads only while there is a carrier, so the modem has to feign one until it has answered.
bool dialAndAwaitAnswer(vr_wcb* window, const ModemStep& dial)
{
    send(window, {{"AT&C0\r"}});
    q935_flush(window);
    send(window, {dial});
    if (q935_modem_strings(window, kConnectTicks) != ModemAnswer::connect)
        return false;
    send(window, {{"+++", kModemShortPauseTicks}, {"AT&C1O0\r", kModemShortPauseTicks}});
    return true;
}

} // namespace

bool dialBack(vr_master_ctx& port, const UserRecord& user)
{
    vr_wcb* window = port.windows.data();
    if (!userAgrees(window, port.record))
        return false;

    port.login.busy = true;
    const ModemStep dial = dialCommand(port.record, user);
    if (!hangUp(window, port.record, user) ||
        !(modemCommandsConfigured() ? dialAndAwaitCarrier(window, dial) : dialAndAwaitAnswer(window, dial)))
        return false;
    q935_flush(window);

    // From here on the loss of the carrier ends the session again, and the second login has a time of its own.
    port.login.busy = false;
    port.timer.start(port.record.loginSeconds);
    return port.carrier;
}

void resetModem(vr_master_ctx& port)
{
    vr_wcb* window = port.windows.data();
    pauseWindow(window, kPauseBeforeReset);
    send(window, modemScript(port.record, ModemOccasion::sessionEnd));
}

} // namespace korva::menus
