#include "menus/windows/subordinate.h"

#include "foundation/executive/events.h"
#include "foundation/executive/exchange.h"
#include "foundation/support/guards.h"
#include "menus/windows/input.h"

#include <algorithm>

namespace korva {
namespace {

// The first word of a subordinate's start block tells it which forms of the calls its caller uses.
constexpr std::uint32_t kPlainInterface = 6;
constexpr std::uint32_t kWideInterface = 7;

constexpr int kHighestPriority = 254;
constexpr std::uint32_t kFailureTicks = 5000;
constexpr int kBindAttempts = 100;
constexpr std::uint32_t kBindPauseTicks = 10;

struct BindMessage {
    std::array<be32, 2> zero;
    Ptr32<const std::array<be32, 5>> block;
    be16 application;
    std::array<be16, 5> unused;
};

/// Nothing but an empty text, or why the process did not start.
std::string start(vr_wcb* window, const proc_desc& descriptor, const StartBlock& block)
{
    const int priority = std::min<int>(descriptor.priority, kHighestPriority);
    const std::uint32_t stacks = stackWord(descriptor.supervisorStack, descriptor.userStack);
    p2vStatus status = spawn_p(window->processName, descriptor.mode, priority, stacks, &block, &window->process);
    if (status != p2vStatus::ok)
        return menus::formatText(Text::subordinateNotSpawned, number(status));

    status = activate_p(window->process, descriptor.entry);
    if (status == p2vStatus::ok)
        return "";
    delete_p(window->process);
    return menus::formatText(Text::subordinateNotActivated, number(status));
}

int lend(vr_wcb* window, const proc_desc& descriptor, const StartBlock& block, int vr_wcb::*scrollPosition)
{
    const PreemptionOff firstKeyComesFirst;
    const Finally takeBack([window, scrollPosition, name = window->processName, process = window->process,
                            row = window->*scrollPosition, keys = window->keyList(KeySlot::screen)] {
        window->processName = name;
        window->process = process;
        window->*scrollPosition = row;
        window->keyLists[number(KeySlot::screen)] = keys;
    });
    window->*scrollPosition = 1;
    ++window->processName.bytes.back();

    get_v(kChildEndedEvent, kAnyEvent, nullptr);
    if (const std::string failure = start(window, descriptor, block); !failure.empty()) {
        vr_display_dialog_line_32(window, failure.c_str());
        menus::pauseWindow(window, kFailureTicks);
        return key::topMenu;
    }
    vr_jam_response_32(window, key::redraw);
    wait_v(kChildEndedEvent, kAnyEvent, kNoTimeLimit, nullptr);
    // A list on the subordinate's stack has gone with it.
    window->keyLists[number(KeySlot::edit)] = nullptr;
    return vr_get_response_32(window);
}

StartBlock subordinateBlock(std::uint32_t interface, vr_wcb* window, std::uint32_t argument)
{
    return {interface, ~0U, {toAddress(window), argument}};
}

} // namespace

int vr_call_subordinate_32(vr_wcb* window, const proc_desc* descriptor, std::uint32_t argument)
{
    return lend(window, *descriptor, subordinateBlock(kWideInterface, window, argument), &vr_wcb::virtualRow);
}

int vr_call_subordinate(vr_wcb* window, const proc_desc* descriptor, std::uint32_t argument)
{
    return lend(window, *descriptor, subordinateBlock(kPlainInterface, window, argument), &vr_wcb::plainVirtualRow);
}

int vr_bind(std::uint16_t application, const std::array<be32, 5>* block)
{
    constexpr int kIncomplete = 1;
    constexpr int kNotDelivered = 2;
    if (std::ranges::any_of(*block, [](be32 word) { return word == 0; }))
        return kIncomplete;

    for (int attempt = 0; attempt < kBindAttempts; ++attempt) {
        if (Xid exchange = Xid::none; attach_x("Q935", &exchange) == p2vStatus::ok) {
            const BindMessage message{.block = block, .application = application};
            return send_x(exchange, toMessage(message)) == p2vStatus::ok ? 0 : kNotDelivered;
        }
        pause_p(kBindPauseTicks);
    }
    return kNotDelivered;
}

} // namespace korva
