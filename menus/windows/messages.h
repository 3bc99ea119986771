/// What travels between a window, its port master and the port's output filter.
#pragma once

#include "foundation/executive/exchange.h"
#include "menus/windows/display.h"
#include "menus/windows/subordinate.h"

#include <array>
#include <cstdint>
#include <optional>

namespace korva::menus {

/// The kinds below `control` are those of `Attribute`, when the request has a text.
enum class OutputKind : std::uint8_t {
    wideScreen = 7,
    narrowScreen = 8,
    control = 251,
    markPort = 252,
    rawOff = 253,
    rawOn = 254,
    rawText = 255,
};

struct vr_output_request {
    std::array<be32, 2> zero;
    BigEndian<Pid> requester; ///< `none` when no answer is wanted.
    OutputKind kind;
    std::uint8_t column;
    sbe16 length;           ///< 0 for a text that runs to its NUL. Of a control: the command.
    Ptr32<const void> text; ///< Of a control: the argument.
    sbe32 row;              ///< Of a control: the address for the result.
};
static_assert(sizeof(vr_output_request) == sizeof(p2vMsg));

/// The filter's answer to a requester.
constexpr std::uint32_t kOutputDone = 0x004;

/// Its answers to a raw write that failed.
struct WriteFailure {
    int error;
    std::uint32_t event;
};
constexpr WriteFailure kWriteFailures[] = {{-1, 0x100}, {-2, 0x200}, {-3, 0x400}, {-5, 0x800}};

struct vr_master_request {
    std::array<be32, 2> zero;
    MasterRequest type;
    std::uint8_t reserved;
    be32 value;
    sbe16 count; ///< Of a port control: the command.
    std::array<be32, 2> unused;
};
static_assert(sizeof(vr_master_request) == sizeof(p2vMsg));

enum class Command : std::int16_t {
    closeOther = -1000,
    jammed = 0,
    close = 2,
    changeWindow = 3,
    logOut = 4,
    key = 5,
    redraw = 7,
    rawReadDone = 8,
    controlDone = 9,
};

enum class RawAnswer : std::int32_t { none = 0, read = 8, control = 10 };

struct vr_window_command {
    std::array<be32, 2> zero;
    BigEndian<Command> command;
    sbe16 value;
    BigEndian<RawAnswer> extra;
    std::array<be32, 2> unused;
};
static_assert(sizeof(vr_window_command) == sizeof(p2vMsg));

/// Sends by the route that the window's process has to take.
p2vStatus post(const vr_wcb* window, const vr_channel& channel, const p2vMsg& message);
/// Sends a request in the caller's name, and returns the events with which it was answered; 0 when it was not sent.
std::uint32_t requestOutput(const vr_wcb* window, vr_output_request request);
/// `flags` and `timeout` are those of `req_x`.
std::optional<vr_window_command> takeCommand(const vr_wcb* window, std::uint32_t flags, std::uint32_t timeout);

} // namespace korva::menus
