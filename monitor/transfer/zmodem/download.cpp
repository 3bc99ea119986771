// The receiver as a command: its switches, and the port's settings before and after.
#include "foundation/support/file.h"
#include "foundation/support/guards.h"
#include "foundation/support/text.h"
#include "foundation/system/error_log.h"
#include "monitor/frame.h"
#include "monitor/transfer/zmodem/receiver.h"
#include "monitor/transfer/zmodem/receiver_link.h"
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

std::optional<Options> parseSwitches(Arguments switches)
{
    Options options;
    for (const char* argument : switches) {
        const int letter = argument ? J685_Get_Switch(argument) : kNotASwitch;
        if (letter == kNotASwitch)
            continue;
        if (letter == 'R')
            os::puts("crash recovery not supported");
        const std::string_view rest = letter != 0 ? argument + 2 : "";
        const auto value = parseUnsigned(rest.substr(0, rest.find_first_not_of("0123456789")));
        if (!value || !takeSwitch(letter, *value, options))
            return std::nullopt;
        options.local = true;
    }
    return options;
}

void printUsage()
{
    os::puts("ERROR: Invalid command\n"
             "rz: Download a binary file using ZMODEM protocol\n"
             "Remote activation: rz (sent down by ZMODEM program on PC side)\n"
             "Local activation:  rz [(/vN /mN /cN /wN)]\n"
             " /vN   set verbose level to N (for debugging)\n"
             " /mN   set rx port message timeout to N (2000 to 10000 ms)\n"
             " /cN   set rx port inter-character timeout to N (5 to 500 ms)\n"
             " /wN   set rx window size to N (controls garbage count)");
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

void transfer(int fd, const Options& options)
{
    // One task runs at a time, so nothing comes between the test and the claim.
    if (std::exchange(transferring, true)) {
        os::puts("RZ: another ZMODEM transfer is under way - try again once it has ended");
        return;
    }
    const Finally released([] { transferring = false; });

    if (options.verbose != 0)
        _kernel_error_log_fmt("ZModem: Verbose level: %u", options.verbose);
    if (options.local) {
        os::puts("You have 20 seconds to begin transmission (\"Ctrl-C\" to cancel)");
        // What was typed ahead goes; what a sender started from now on sends stays, however soon it starts.
        os::ioctl(fd, os::kFioRflush);
        os::taskDelay(kSettleTicks);
    }

    const TransparentPort transparent(fd, !options.port, options.local);
    PortReader port(fd);
    if (!port) {
        os::puts("RZ: unable to spawn read thread");
        return;
    }
    if (options.local && !port.await(kSecondsToBegin * os::sysClkRateGet()))
        return;

    ReceiverLink link(fd, port, options.verbose != 0);
    const Outcome outcome = receiveFiles(link);
    if (outcome == Outcome::interrupted)
        return;
    _kernel_error_log(outcome == Outcome::done ? "ZModem: Download done" : kDownloadFailed);
    if (outcome == Outcome::failed)
        link.J697_Zmodem_Putstr(kCancelString);
    awaitSilence(port);
    os::ioctl(fd, os::kFioRflush);
}

} // namespace

CommandStatus J685_Zmodem_Download(Arguments arguments)
{
    const auto options = parseSwitches(arguments.subspan(1));
    if (!options) {
        printUsage();
    } else if (!options->port) {
        transfer(os::ioTaskStdGet(os::TaskId::none, os::kStdIn), *options);
    } else {
        const std::string device = formatted("/tyCo/%u", *options->port);
        if (const File port(device.c_str(), os::kReadWrite); port)
            transfer(port.fd(), *options);
        else
            os::printf("RZ: dev %s open fails\n", device.c_str());
    }
    return kSuccess;
}

} // namespace korva
