#include "menus/windows/input.h"
#include "menus/windows/messages.h"

namespace korva {
namespace {

int nextCommand(const vr_wcb* window, std::uint32_t timeout)
{
    if (window->closing) {
        // A screen that takes no notice must not keep the processor from the master, which will delete it.
        pause_p(1);
        return key::logOut;
    }
    const auto command = menus::takeCommand(window, kWait, timeout);
    return window->closing ? key::logOut : command ? command->value.value() : key::timeout;
}

bool offers(const vr_key_entry* entry, int key)
{
    for (; entry && entry->label.get(); ++entry)
        if (entry->key == key)
            return true;
    return false;
}

} // namespace

int vr_get_key_timeout_32(vr_wcb* window, std::uint32_t timeout)
{
    if (!window->inputWanted && !window->closing) {
        if (const auto command = menus::takeCommand(window, kDoNotWait, 0))
            return command->value;
        vr_send_master_request_32(window, MasterRequest::keyWanted);
    }
    return nextCommand(window, timeout);
}

int vr_get_response_32(vr_wcb* window)
{
    return nextCommand(window, kNoTimeLimit);
}

p2vStatus vr_jam_response_32(vr_wcb* window, int value)
{
    const menus::vr_window_command command{.value = static_cast<std::int16_t>(value)};
    return jam_x(window->commands.exchange, toMessage(command));
}

int vr_search_active_keys_32(vr_wcb* window, KeySlot slot, int key)
{
    for (const KeySlot candidate : {KeySlot::master, KeySlot::screen, KeySlot::edit})
        if ((slot == candidate || slot == KeySlot::all) && offers(window->keyList(candidate), key))
            return 1;
    return 0;
}

} // namespace korva
