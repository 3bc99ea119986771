#include "menus/ports/hand_off.h"

#include "foundation/executive/events.h"
#include "foundation/serial/sio.h"
#include "foundation/serial/tio.h"
#include "foundation/time/clock.h"
#include "menus/ports/master.h"
#include "menus/ports/master_keys.h"
#include "menus/ports/modem.h"
#include "menus/ports/output_filter.h"
#include "menus/ports/window_control.h"
#include "menus/texts/texts.h"
#include "os/tty.h"
#include "shell/session.h"

namespace korva::menus {
namespace {

constexpr std::uint32_t kModeChangeTicks = 1000;
constexpr std::uint32_t kShellPollTicks = 1000;
constexpr std::uint32_t kShellStartTicks = 100;
constexpr std::uint32_t kCountdownTicks = 200;
constexpr std::uint32_t kRelayFinishedEvent = 8;
/// As long as a message window of the menus waits.
constexpr std::uint32_t kRefusalTicks = 10000;

/// How a request for the shell ended.
enum class ShellOutcome { ended, callerGone, refused };

struct RelayMessage {
    std::array<be32, 2> zero;
    BigEndian<Pid> relay;
    p2vName device;
    be32 unused;
    be16 finishedEvent;
    be16 padding;
};

void q935_host(const StartArguments& arguments)
{
    const p2vName device = p2vName::fromText(deviceName(portOf(arguments).record));
    const RelayMessage message{.relay = ownPid(), .device = device, .finishedEvent = kRelayFinishedEvent};
    Xid host = Xid::none;
    if (attach_x("X935", &host) == p2vStatus::ok && send_x(host, toMessage(message)) == p2vStatus::ok)
        wait_v(kRelayFinishedEvent, kAnyEvent, kNoTimeLimit, nullptr);
}

void runHostRelay(vr_master_ctx& port)
{
    get_v(kChildEndedEvent, kAnyEvent, nullptr);
    if (Pid relay{};
        startProcess(port.nameOf(Role::hostRelay), kUsualStacks, q935_host, &port, &relay) == p2vStatus::ok)
        wait_v(kChildEndedEvent, kAnyEvent, kNoTimeLimit, nullptr);
}

void welcome(const vr_master_ctx& port, os::ShellId shell, int fd)
{
    constexpr const char* kLevels[] = {"Read Only", "Maintenance", "Read/Write"};
    const UserRecord& user = *port.user();
    const int level = user.accessLevel >= J779_READONLY && user.accessLevel <= J779_READWRITE ? user.accessLevel.value()
                                                                                              : J779_READONLY;
    os::fdprintf(fd, "\033[2J\033[1;1H\r\nWelcome to the KORV Shell!\r\n");
    os::fdprintf(fd, "\r\nAccess Level is %s.\r\n", kLevels[level]);

    korvaShellDataAccessAdd(shell, level);
    korvaShellDataChnlIdAdd(shell, port.record.port);
    os::shellRestart(shell);
    korvaSetUserName_wLen(shell, user.name, sizeof user.name, port.record.taskName, sizeof port.record.taskName);

    pause_p(kShellStartTicks);
    os::fdprintf(fd, "Please Wait...  ");
    for (const char digit : {'3', '2', '1'}) {
        os::fdprintf(fd, "\b%c", digit);
        pause_p(kCountdownTicks);
    }
    os::fdprintf(fd, "\n\rPress Enter to Continue...");
    os::shellPromptFmtSet(shell, kShellPrompt);
}

void endShell(os::ShellId shell)
{
    korvaDisallowShellExit = 0;
    AutoLogoutExpiration(shell);
}

/// The shell's "sp" suspends the master too, so the loss of the carrier cannot be left to the master alone.
void endShellWithCarrier(const Line& line, os::ShellId shell)
{
    static os::ShellId watched;
    watched = shell;
    watchCarrier(line, [](int lineState, std::uint32_t master) {
        q935_dcd_callout(lineState, master);
        if (lineState & os::kCarrierLost)
            endShell(watched);
    });
}

/// Returns when the shell has ended: true when its user ended it.
bool attend(vr_master_ctx& port, os::ShellId shell, int fd)
{
    bool present = true;
    const auto stillThere = [&] { return present = present && callerPresent(port) && korvaTestPort(fd) != kPortGone; };
    if (korvaShellStart_hookRemove(1, fd, stillThere) == 0)
        os::fdprintf(fd, "\n%s", kShellPrompt);
    else
        present = false;

    while (os::shellNameGet(shell)) {
        if (!stillThere())
            endShell(shell);
        pause_p(kShellPollTicks);
    }
    return stillThere() && !endedByAutoLogout(shell);
}

/// What became of the user while the port was lent.
struct HandBack {
    bool present = true;
    int answer = kNoKey; ///< The key that answered a refused shell.
};

/// Waits for the key that answers the shell's refusal, as a message window of the menus waits for one: what was typed
/// while the refusal was being written does not count.
HandBack holdRefusal(vr_master_ctx& port)
{
    port.input.discardTypedAhead();
    for (const std::uint32_t start = rtc_counter(); rtc_counter() - start < kRefusalTicks;) {
        const int key = port.input.readKey();
        if (key == kLineGone || !callerPresent(port))
            return {false};
        if (key >= 0)
            return {true, key};
        if (key == kReadError)
            port.input.configure();
    }
    return {};
}

HandBack callerStays(vr_master_ctx& port, ShellOutcome outcome)
{
    return outcome == ShellOutcome::refused ? holdRefusal(port) : HandBack{outcome == ShellOutcome::ended};
}

/// The answer goes where a key typed at a message window goes: the master's own keys do their work, the window takes
/// the one that leaves for the top menu, and any other key is spent on the message. False when that ends the session.
bool takeAnswer(vr_master_ctx& port, int key)
{
    const KeyOutcome outcome = handleMasterKey(port, key);
    if (outcome == KeyOutcome::forWindow && key == key::topMenu)
        port.input.keep(key);
    return outcome != KeyOutcome::sessionEnds;
}

ShellOutcome startShell(vr_master_ctx& port, const Line& line, int fd, const char* taskName)
{
    if (korvaAcquireMonitorActiveSem(fd) != 0) {
        os::fdprintf(fd, "%s", text(Text::pressAnyKey));
        return ShellOutcome::refused;
    }
    const int options = os::ioctl(fd, os::kFioGetOptions);
    // The menus read a serial port key by key; its shell wants the terminal's line editing, echo and Ctrl-C.
    if (std::string_view(taskName) == kSerialShellName)
        os::ioctl(fd, os::kFioSetOptions, os::kOptTerminal);
    korvaShellStart_hookInstall(fd);

    bool present = true;
    os::ShellId shell = os::ShellId::none;
    if (os::shellGenericInit({{"INTERPRETER", "KORVA"}}, taskName, fd, &shell) == os::kOk) {
        endShellWithCarrier(line, shell);
        welcome(port, shell, fd);
        present = attend(port, shell, fd);
    } else {
        korvaShellStart_hookRemove(0, fd);
    }
    os::ioctl(fd, os::kFioSetOptions, options);
    korvaReleaseMonitorActiveSem();
    return present ? ShellOutcome::ended : ShellOutcome::callerGone;
}

ShellOutcome runSerialShell(vr_master_ctx& port)
{
    Line line(port.record);
    if (!line.open(kSioReadWrite | kSioWaitIfBusy | handshakeOf(port.record)))
        return ShellOutcome::ended;
    watchCarrier(line);
    const int fd = getSioFd(line.descriptor());
    const ShellOutcome outcome =
        startShell(port, line, fd == line.descriptor() ? os::consoleFd() : fd, kSerialShellName);
    line.close();
    return outcome;
}

HandBack relinquish_com_port(vr_master_ctx& port, Guest guest)
{
    tellFilter(port, FilterEvent::close);
    port.input.close();

    ShellOutcome outcome = ShellOutcome::ended;
    if (guest == Guest::shell)
        outcome = runSerialShell(port);
    else
        runHostRelay(port);

    const bool reopened = port.input.open();
    // Opening the output side clears the screen. A port that cannot be read again has nobody to wait for.
    HandBack back = reopened ? callerStays(port, outcome) : HandBack{false};
    tellFilter(port, FilterEvent::open);
    back.present = back.present && reopened;
    return back;
}

/// Closing a network port would hang up, so the filter is only told to keep off it.
HandBack shareNetworkPort(vr_master_ctx& port, Guest guest)
{
    const Line& line = port.input.line();
    const Xid output = port.windows[0].output.exchange;
    jam_x(output, toMessage(vr_output_request{.kind = OutputKind::rawOn}));
    pause_p(kModeChangeTicks);

    HandBack back;
    if (guest == Guest::shell)
        back = callerStays(port, startShell(port, line, tioPtyFdGet(line.descriptor()), kNetworkShellName));
    else
        runHostRelay(port);

    send_x(output, toMessage(vr_output_request{.kind = OutputKind::rawOff}));
    pause_p(kModeChangeTicks);
    return back;
}

} // namespace

bool handOver(vr_master_ctx& port, Guest guest)
{
    // The shell has an auto-logout of its own.
    port.timer.start(0);
    for (Window& window : port.windows)
        window.held = true;
    const HandBack back = port.record.isSerial() ? relinquish_com_port(port, guest) : shareNetworkPort(port, guest);
    if (!back.present)
        return false;

    for (Window& window : port.windows)
        window.held = false;
    port.timer.start(port.user()->flags.autoLogout);
    port.input.clear();
    redrawWindows(port);
    return back.answer < 0 || takeAnswer(port, back.answer);
}

} // namespace korva::menus
