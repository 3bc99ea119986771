#include "monitor/diagnostics/line_analyzer.h"

#include "foundation/serial/port_table.h"
#include "foundation/serial/sio.h"
#include "foundation/support/cleanup.h"
#include "foundation/support/file.h"
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "monitor/diagnostics/line_display.h"
#include "monitor/diagnostics/port_argument.h"
#include "monitor/upcalls.h"

#include <algorithm>

namespace korva {
namespace {

using scope::Item;

constexpr CommandStatus kNoPortGiven = 514;
constexpr CommandStatus kSwitchForPort = 515;
constexpr CommandStatus kPortNotOpened = 516;
constexpr CommandStatus kBadWidth = 522;
constexpr CommandStatus kNoCallback = 533;
constexpr CommandStatus kCannotMonitor = 553;
constexpr CommandStatus kNoSuchDevice = 563;
constexpr CommandStatus kUnknownOption = 602;

constexpr std::uint32_t kLeastWidth = 5;
constexpr std::uint32_t kMostWidth = 50;
constexpr int kDisplayTicks = 10;
constexpr std::size_t kItemsPerCtrlCCheck = 25;

struct CaptureBuffer {
    bool overflowed;
    std::size_t count;
    std::array<Item, 1024> items;
};

struct Capture {
    /// The analyzer's own, also for a port that is in use: its user may close it at any time.
    File port;
    os::TaskId task{};
    os::SemId mutex{};
    CaptureBuffer master_scope_buffer{};
};
Capture capture;

void insertChar(Item item)
{
    const Holding lock(capture.mutex);
    CaptureBuffer& buffer = capture.master_scope_buffer;
    if (buffer.count == buffer.items.size())
        buffer.overflowed = true;
    else
        buffer.items[buffer.count++] = item;
}

void Char_Rx_Catch(std::uint32_t /*argument*/, os::CharacterEvent event)
{
    insertChar(event | scope::kReceived);
}

void Char_Tx_Catch(std::uint32_t /*argument*/, os::CharacterEvent event)
{
    insertChar(event);
}

CaptureBuffer takeCaptured()
{
    const Holding lock(capture.mutex);
    return std::exchange(capture.master_scope_buffer, {});
}

void scope_Dump(scope::Display& display)
{
    const CaptureBuffer buffer = takeCaptured();
    for (std::span<const Item> rest(buffer.items.data(), buffer.count); !rest.empty() && !ctrlCPressed();) {
        const std::size_t count = std::min(rest.size(), kItemsPerCtrlCCheck);
        if (const std::string text = display.show(rest.first(count)); !text.empty())
            J685_Echo(text);
        rest = rest.subspan(count);
    }
    if (buffer.overflowed && !ctrlCPressed())
        J685_Echo(display.overflowNotice());
}

CommandStatus parseWidth(const char* option, scope::Settings& settings)
{
    const std::uint32_t width = parseUnsigned(option + 2).value_or(0);
    if (width < kLeastWidth || width > kMostWidth)
        return fail(kBadWidth, "Invalid Width specified: '%s'", option);
    settings.width = static_cast<int>(width);
    os::printf("Setting width to %d bytes\n", settings.width);
    return kSuccess;
}

CommandStatus parseOption(const char* option, scope::Settings& settings)
{
    const auto enable = [](bool& setting, const char* confirmation) {
        setting = true;
        os::puts(confirmation);
        return kSuccess;
    };
    // The width goes right behind its letter.
    if (J685_Get_Switch(option) == 'W')
        return parseWidth(option, settings);
    if (isSwitch(option, 'A'))
        return enable(settings.ascii, "Set ASCII mode");
    if (isSwitch(option, 'D'))
        return enable(settings.driverEvents, "More diagnostics");
    if (equalsIgnoringCase(option, "/st"))
        return enable(settings.newLineAtSent, "Sync to Tx");
    if (equalsIgnoringCase(option, "/sr"))
        return enable(settings.newLineAtReceived, "Sync to Rx");
    return fail(kUnknownOption, "Unknown argument:'%s' - exit", option);
}

CommandStatus attach(const NamedPort& port)
{
    const char* shown = port.displayName.c_str();
    const int number = sio_getChId(port.name.c_str());
    if (number < 0)
        return fail(kOutcomeBit + static_cast<std::uint8_t>(number), "ERROR: Invalid port specified: '%s' (%s)", shown,
                    port.name.c_str());
    const char* path = sio_validateChanId(2 * number);
    if (!path)
        return fail(kNoSuchDevice, "ERROR: Invalid port specified: '%s'", shown);

    // Each refusal comes before the port is opened: a session ended while it prints one would leave the port open.
    // On the session's own port the display would feed on itself.
    if (os::ioctl(os::kStdOut, os::kSioPortNumberGet) == number)
        return fail(kCannotMonitor, "ERROR: Cannot monitor this port");
    // What another port receives includes the passwords typed there.
    if (accessLevel() != AccessLevel::readWrite)
        return fail(kAccessDenied, "%s", J685_Errors[kInsufficientRights - kErrorTextBit]);
    if (capture.task != os::TaskId::none)
        return fail(kCannotMonitor, "ERROR: Cannot monitor this port");
    // Taken before the open, which lets other sessions run; given back unless the port was opened.
    capture.task = os::taskIdSelf();
    const Cleanup unclaimed([] {
        if (!capture.port)
            capture.task = os::TaskId::none;
    });
    File device(path, os::kWriteOnly);
    if (!device)
        return fail(kPortNotOpened, "ERROR: Fail to open '%s'", path);
    capture.master_scope_buffer = {};
    capture.mutex = os::semMCreate();
    capture.port = std::move(device);
    return kSuccess;
}

CommandStatus installCallbacks()
{
    const int fd = capture.port.fd();
    const os::CharacterCallback received{Char_Rx_Catch, 0};
    const os::CharacterCallback sent{Char_Tx_Catch, 0};
    if (const int result = os::ioctl(fd, os::kSioRxCallbackSet, &received); result != os::kOk)
        return fail(kNoCallback, "ERROR: Could not install RX call back: fd:%d rc:%d err:%s", fd, result,
                    os::strerror(os::errnoGet()));
    if (const int result = os::ioctl(fd, os::kSioTxCallbackSet, &sent); result != os::kOk)
        return fail(kNoCallback, "ERROR: Could not install TX call back: rc:%d err:%s", result,
                    os::strerror(os::errnoGet()));
    return kSuccess;
}

void stopCapture()
{
    if (!capture.port)
        return;
    capture.task = os::TaskId::none;
    os::ioctl(capture.port.fd(), os::kSioRxCallbackSet);
    os::ioctl(capture.port.fd(), os::kSioTxCallbackSet);
    os::semTake(capture.mutex, os::kWaitForever);
    os::semDelete(capture.mutex);
    capture.port.close();
}

CommandStatus watch(Arguments options)
{
    const CtrlCPolled polled;
    const Cleanup stop(stopCapture);
    scope::Settings settings;
    for (const char* option : options) {
        if (const CommandStatus status = parseOption(option, settings); status != kSuccess)
            return status;
    }
    scope::info(settings);
    if (const CommandStatus status = installCallbacks(); status != kSuccess)
        return status;

    scope::Display display(settings);
    while (!ctrlCPressed() && capture.port) {
        os::taskDelay(kDisplayTicks);
        scope_Dump(display);
    }
    os::puts(scope::Display::end());
    return kSuccess;
}

} // namespace

CommandStatus J685_Scope(Arguments arguments)
{
    if (arguments.size() < 2 || arguments[1][0] == '/')
        return fail(arguments.size() < 2 ? kNoPortGiven : kSwitchForPort, "ERROR: Port Not Specified");
    const std::optional<NamedPort> port = translatePortName(arguments[1]);
    if (!port)
        return kUnknownPort;
    const CommandStatus status = attach(*port);
    return status == kSuccess ? watch(arguments.subspan(2)) : status;
}

void J685_Scope_Cleanup()
{
    if (capture.task == os::taskIdSelf())
        stopCapture();
}

} // namespace korva
