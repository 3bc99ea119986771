#include "menus/windows/messages.h"

#include "foundation/executive/directory.h"
#include "foundation/executive/events.h"
#include "foundation/support/text.h"
#include "menus/windows/input.h"

namespace korva {
namespace menus {
namespace {

constexpr std::uint32_t kPollTicks = 50;

Pid requesterOf(const vr_wcb* window)
{
    Pid handle = ownPid();
    if (window->interPartition)
        t_ident({}, window->partitionId, &handle);
    return handle;
}

p2vStatus requestMode(const vr_wcb* window, OutputKind kind)
{
    return post(window, window->output, toMessage(vr_output_request{.kind = kind}));
}

} // namespace

p2vStatus post(const vr_wcb* window, const vr_channel& channel, const p2vMsg& message)
{
    return window->interPartition ? q_send(channel.queue, message) : send_x(channel.exchange, message);
}

std::uint32_t requestOutput(const vr_wcb* window, vr_output_request request)
{
    request.requester = requesterOf(window);
    if (request.requester == Pid::none || post(window, window->output, toMessage(request)) != p2vStatus::ok)
        return 0;

    std::uint32_t answers = kOutputDone;
    if (request.kind == OutputKind::rawText)
        for (const WriteFailure& failure : kWriteFailures)
            answers |= failure.event;
    std::uint32_t received = 0;
    wait_v(answers, kAnyEvent, kNoTimeLimit, &received);
    return received & answers;
}

std::optional<vr_window_command> takeCommand(const vr_wcb* window, std::uint32_t flags, std::uint32_t timeout)
{
    p2vMsg message{};
    if (req_x(window->commands.exchange, &message, flags, timeout) != p2vStatus::ok)
        return std::nullopt;
    return fromMessage<vr_window_command>(message);
}

void writeAt(vr_wcb* window, Attribute attribute, int terminalRow, int column, std::string_view text)
{
    while (window->held && !window->closing)
        pause_p(kPollTicks);

    // The filter reads the window's own copy, which outlives the caller whatever becomes of it.
    vr_output_request request{.column = static_cast<std::uint8_t>(column), .row = terminalRow};
    while (!window->closing) {
        const std::string_view piece = text.substr(0, window->messageArea.size());
        if (!piece.empty()) {
            setPaddedText(window->messageArea, piece);
            request.kind = static_cast<OutputKind>(attribute);
            request.length = static_cast<std::int16_t>(piece.size());
            request.text = window->messageArea.data();
        }
        requestOutput(window, request);
        text.remove_prefix(piece.size());
        if (text.empty())
            return;
        request = {};
    }
}

bool pauseWindow(const vr_wcb* window, std::uint32_t ticks)
{
    for (; ticks > 0 && !window->closing; ticks -= std::min(ticks, kPollTicks))
        pause_p(std::min(ticks, kPollTicks));
    return !window->closing;
}

} // namespace menus

p2vStatus vr_display_set_columns(vr_wcb* window, bool wide)
{
    return menus::requestMode(window, wide ? menus::OutputKind::wideScreen : menus::OutputKind::narrowScreen);
}

p2vStatus vr_raw_mode(vr_wcb* window, bool on)
{
    return menus::requestMode(window, on ? menus::OutputKind::rawOn : menus::OutputKind::rawOff);
}

p2vStatus vr_send_master_request_32(vr_wcb* window, MasterRequest type, std::uint32_t value)
{
    return menus::post(window, window->requests, toMessage(menus::vr_master_request{.type = type, .value = value}));
}

} // namespace korva
