#include "menus/ports/hand_off.h"
#include "menus/ports/master.h"
#include "menus/ports/output_filter.h"
#include "menus/ports/window_control.h"

namespace korva::menus {
namespace {

constexpr std::uint32_t kRequestWaitTicks = 50;
constexpr std::uint32_t kAcceptedLoginTicks = 3500;
constexpr std::uint32_t kEndedLoginTicks = 1000;

bool acceptLogin(vr_master_ctx& port, Window& loginWindow, const UserRecord* user)
{
    port.login.user = *user;
    port.timer.start(user->flags.autoLogout);
    log_window_out(loginWindow, Command::logOut, kAcceptedLoginTicks);

    for (Window& window : port.windows)
        window.login = &port.login.user;
    tellFilter(port, FilterEvent::showStatus);
    port.state = SessionState::loggedIn;
    return q935_start_menu(port);
}

void endLogin(vr_master_ctx& port, Window& loginWindow)
{
    log_window_out(loginWindow, Command::logOut, kEndedLoginTicks);
    tellFilter(port, FilterEvent::close);
}

bool serveRawRead(vr_master_ctx& port, Window& window, const vr_master_request& request)
{
    const int result = port.input.rawRead(fromAddress<std::uint8_t>(request.value), request.count);
    q935_send_command(window, Command::rawReadDone, result, RawAnswer::read);
    return result != IO_ERR_NOHARDWARE;
}

void serveControl(vr_master_ctx& port, Window& window, const vr_master_request& request)
{
    const int result = port.input.control(request.count, fromAddress<void>(request.value));
    q935_send_command(window, Command::controlDone, result, RawAnswer::control);
    q935_send_command(window, Command::key, result);
}

bool serve(vr_master_ctx& port, Window& window, const vr_master_request& request)
{
    const bool loggedIn = port.state == SessionState::loggedIn;
    switch (request.type) {
    case MasterRequest::keyWanted:
        window.inputWanted = true;
        return true;
    case MasterRequest::loginAccepted:
        return loggedIn || acceptLogin(port, window, fromAddress<const UserRecord>(request.value));
    case MasterRequest::loginEnded:
        endLogin(port, window);
        return false;
    case MasterRequest::logOut:
        return false;
    case MasterRequest::serialShell:
    case MasterRequest::networkShell:
        return !loggedIn || handOver(port, Guest::shell);
    case MasterRequest::hostRelay:
        return !loggedIn || handOver(port, Guest::hostRelay);
    case MasterRequest::rawRead:
        return serveRawRead(port, window, request);
    case MasterRequest::portControl:
        serveControl(port, window, request);
        return true;
    }
    return true;
}

} // namespace

bool q935_process_requests(vr_master_ctx& port)
{
    for (Window& window : port.windows) {
        // Waiting for a window that has already asked for a key would only make typing slow.
        std::uint32_t flags = window.current && (!window.inputWanted || port.input.raw) ? kWait : kDoNotWait;
        for (p2vMsg message{}; req_x(window.requests.exchange, &message, flags, kRequestWaitTicks) == p2vStatus::ok;) {
            const auto request = fromMessage<vr_master_request>(message);
            if (!serve(port, window, request))
                return false;
            if (request.type != MasterRequest::keyWanted)
                break;
            flags = kDoNotWait;
        }
    }
    return true;
}

} // namespace korva::menus
