// The receiver as a command: its switches, and the port's settings before and after.
#include "foundation/serial/sio.h"
#include "foundation/support/cleanup.h"
#include "foundation/support/file.h"
#include "foundation/support/guards.h"
#include "foundation/support/text.h"
#include "foundation/system/error_log.h"
#include "monitor/frame.h"
#include "monitor/transfer/zmodem/receiver.h"
#include "monitor/transfer/zmodem/receiver_link.h"
#include "monitor/upcalls.h"
#include "os/clock.h"
#include "os/tty.h"

namespace korva {

// For inspection from the C interpreter.
std::uint32_t rzHookCnt;
std::uint32_t nhex11;
std::uint32_t nhex13;

namespace {

using namespace zmodem;

constexpr int kSettleTicks = 100;
constexpr int kUsagePauseTicks = 250;
constexpr int kSecondsToBegin = 20;
constexpr std::uint32_t kConsolePort = 0;

struct Options {
    std::uint32_t verbose = 0;
    std::optional<std::uint32_t> port;
    bool local = false; ///< A person typed the command, and has yet to start the sender.
};

bool inRange(std::uint32_t value, std::uint32_t least, std::uint32_t most)
{
    return value >= least && value <= most;
}

/// The time-outs and the window are accepted and logged, and have no effect.
bool takeSwitch(int letter, std::uint32_t value, Options& options)
{
    if (letter == 'V') {
        options.verbose = value;
    } else if (letter == 'T') {
        options.port = value;
        _kernel_error_log_fmt("rx port = /tyCo/%u\r\n", value);
    } else if (letter == 'M' && inRange(value, 2000, 10'000)) {
        _kernel_error_log_fmt("rx message timeout = %u\r\n", value);
    } else if (letter == 'C' && inRange(value, 5, 500)) {
        _kernel_error_log_fmt("rx inter-char timeout = %u\r\n", value);
    } else if (letter == 'W') {
        _kernel_error_log_fmt("rx window = %u\r\n", value);
    } else {
        return false;
    }
    return true;
}

/// A switch is its letter and, but for /r, a number right behind it, each at most once.
std::optional<Options> parseSwitches(Arguments switches)
{
    Options options;
    std::string seen;
    for (const char* argument : switches) {
        const int letter = argument ? J685_Get_Switch(argument) : kNotASwitch;
        if (letter == kNotASwitch)
            continue;
        if (letter == 'R')
            os::puts("crash recovery not supported");
        const auto value = letter != 0 ? parseUnsigned(argument + 2) : std::nullopt;
        if (!value || seen.find(static_cast<char>(letter)) != std::string::npos || !takeSwitch(letter, *value, options))
            return std::nullopt;
        seen += static_cast<char>(letter);
        options.local = true;
    }
    return options;
}

void printUsage()
{
    os::puts("ERROR: Invalid command\n"
             "rz: Download a binary file using ZMODEM protocol\n"
             "Remote activation: rz (sent down by ZMODEM program on PC side)\n"
             "Local activation:  rz [(/vN /mN /cN /wN /tN)]\n"
             " /vN   set verbose level to N (for debugging)\n"
             " /mN   set rx port message timeout to N (2000 to 10000 ms)\n"
             " /cN   set rx port inter-character timeout to N (5 to 500 ms)\n"
             " /wN   set rx window size to N (controls garbage count)\n"
             " /tN   receive on the serial port /tyCo/N in place of this terminal");
    os::taskDelay(kUsagePauseTicks);
}

bool rzHookFunc(int, char character)
{
    ++rzHookCnt;
    nhex11 += character == XON;
    nhex13 += character == XOFF;
    return false;
}

/// While it exists no byte is a control key, but for XON and XOFF, which the protocol keeps clear of. The console
/// is left without its control keys; the shell's rz command gives its session back what it had.
class TransparentPort : Pinned {
public:
    TransparentPort(int fd, bool ownTerminal, bool local)
        : fd_(fd), ownTerminal_(ownTerminal), options_(os::ioctl(fd, os::kFioGetOptions))
    {
        os::ioctl(fd_, os::kFioSetOptions, os::kOptTandem);
        // What the sender sent behind the "rz" it typed has been through the line editor, and it repeats that on our
        // ZRINIT. A sender that a person starts has found the input flushed, and its first offer is kept.
        if (!local)
            os::ioctl(fd_, os::kFioRflush);
        if (!ownTerminal_)
            return;
        nhex11 = nhex13 = 0;
        os::ioctl(fd_, os::kFioProtoArg, 0);
        os::ioctl(fd_, os::kFioProtoHook, rzHookFunc);
        os::tyMonitorTrapSet(XOFF);
    }

    ~TransparentPort()
    {
        // This also lifts a stop that noise may have caused.
        os::ioctl(fd_, os::kFioSetOptions, os::kOptRaw);
        if (!ownTerminal_)
            return;
        os::tyMonitorTrapSet(CAN);
        os::ioctl(fd_, os::kFioWflush);
        os::ioctl(fd_, os::kFioSetOptions, options_ & ~(os::kOptMonTrap | os::kOptAbort));
    }

private:
    int fd_;
    bool ownTerminal_;
    int options_;
};

/// Lets the rest of what the sender has under way pass, so that none of it is taken for a command.
void awaitSilence(PortReader& port)
{
    constexpr int kMostRounds = 50;
    int rounds = 0;
    do {
        port.discard();
        os::taskDelay(kSettleTicks);
    } while (port.await(kSettleTicks) && ++rounds < kMostRounds);
}

/// The receiver's ring and the port's hooks serve one transfer at a time, whichever session or port asks.
bool transferring = false;

/// What the transfer left to tell the person at the terminal, once that is theirs again.
struct Ending {
    CommandStatus status;
    std::string unfinished;
};

/// The sender has a while to begin. On a port of its own the session's terminal keeps its keys, and its Ctrl-C ends
/// the wait; on the session's terminal the key comes through the port, and the protocol takes it.
bool senderBegins(PortReader& port, bool onOwnPort)
{
    constexpr int kPollTicks = 10;
    const int ticks = kSecondsToBegin * os::sysClkRateGet();
    if (!onOwnPort)
        return port.await(ticks);
    const CtrlCPolled polled;
    for (int waited = 0; waited < ticks && !ctrlCPressed(); waited += kPollTicks) {
        if (port.await(kPollTicks))
            return true;
    }
    return false;
}

Ending receive(int fd, const Options& options)
{
    const TransparentPort transparent(fd, !options.port, options.local);
    PortReader port(fd);
    if (!port) {
        os::puts("RZ: unable to spawn read thread");
        return {kRzNoReadThread};
    }
    if (options.local && !senderBegins(port, options.port.has_value()))
        return {kSuccess};

    ReceiverLink link(fd, port, options.verbose != 0);
    const Reception reception = receiveFiles(link);
    if (reception.outcome == Outcome::interrupted)
        return {kSuccess};
    _kernel_error_log(reception.outcome == Outcome::done ? "ZModem: Download done" : kDownloadFailed);
    if (reception.outcome == Outcome::failed)
        link.J697_Zmodem_Putstr(kCancelString);
    awaitSilence(port);
    os::ioctl(fd, os::kFioRflush);
    return {reception.outcome == Outcome::done ? kSuccess : kRzTransferFailed, reception.unfinished};
}

CommandStatus refuseSecondTransfer()
{
    os::puts("RZ: another ZMODEM transfer is under way - try again once it has ended");
    return kRzBusy;
}

void reportFailure(const std::string& unfinished)
{
    const std::string path = "/ram/" + unfinished;
    if (unfinished.empty())
        os::puts("ERROR: The ZMODEM transfer failed. Files that had come whole are kept; "
                 "the error log (el) tells why.");
    else if (fileExists(path.c_str()))
        os::printf("ERROR: The ZMODEM transfer failed; the received %s was not kept, and the earlier %s is as it "
                   "was. The error log (el) tells why.\n",
                   path.c_str(), path.c_str());
    else
        os::printf("ERROR: The ZMODEM transfer failed; %s was not kept. The error log (el) tells why.\n", path.c_str());
}

CommandStatus transfer(int fd, const Options& options)
{
    if (options.verbose != 0)
        _kernel_error_log_fmt("ZModem: Verbose level: %u", options.verbose);
    if (options.local) {
        os::puts("You have 20 seconds to begin transmission (\"Ctrl-C\" to cancel)");
        // What was typed ahead goes; what a sender started from now on sends stays, however soon it starts.
        os::ioctl(fd, os::kFioRflush);
        os::taskDelay(kSettleTicks);
    }

    const Ending ending = receive(fd, options);
    if (ending.status == kRzTransferFailed)
        reportFailure(ending.unfinished);
    return ending.status;
}

/// The port's device, for as long as the transfer has it. The console always belongs to its session.
CommandStatus transferOnPort(std::uint32_t number, const Options& options)
{
    const std::string device = formatted("/tyCo/%u", number);
    const int reserved = number == kConsolePort ? IO_ERR_INUSE : sio_reservePort(static_cast<int>(number));
    if (reserved == IO_ERR_INUSE) {
        os::printf("RZ: dev %s is in use by the menus or a session - nothing received\n", device.c_str());
        return kRzPortUnavailable;
    }
    const Finally released([&] {
        if (reserved == IO_ERR_OKAY)
            sio_releasePort(static_cast<int>(number));
    });
    const File port(device.c_str(), os::kReadWrite);
    if (!port) {
        os::printf("RZ: dev %s open fails\n", device.c_str());
        return kRzPortUnavailable;
    }
    return transfer(port.fd(), options);
}

} // namespace

ZmodemReceiverClaim::ZmodemReceiverClaim()
{
    // One task runs at a time, and nothing here lets another run between the test and the taking.
    if (std::exchange(transferring, true)) {
        refuseSecondTransfer();
        return;
    }
    release_.emplace([] { transferring = false; });
}

CommandStatus J685_Zmodem_Download(Arguments arguments)
{
    const ZmodemReceiverClaim claim;
    return claim.taken() ? zmodemDownloadClaimed(arguments) : kRzBusy;
}

CommandStatus zmodemDownloadClaimed(Arguments arguments)
{
    const auto options = parseSwitches(arguments.subspan(1));
    if (!options) {
        printUsage();
        return kRzSwitchRefused;
    }
    if (options->port)
        return transferOnPort(*options->port, *options);
    return transfer(os::ioTaskStdGet(os::TaskId::none, os::kStdIn), *options);
}

} // namespace korva
