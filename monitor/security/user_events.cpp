#include "monitor/security/user_events.h"

#include "foundation/memory/heap.h"
#include "foundation/support/text.h"
#include "foundation/system/link_stubs.h"

#include <cstring>

namespace korva {

int reportUserEvent(UserEventType type, const char* userName, const char* channelName, const char* text)
{
    UserLogMessage message{};
    message.type = type;
    setText(message.userName, userName ? userName : "");
    setText(message.channelName, channelName ? channelName : "");
    if (text) {
        const std::size_t size = std::strlen(text) + 1;
        message.text = static_cast<char*>(korva::malloc(size));
        if (message.text)
            std::memcpy(message.text, text, size);
    }
    return korvaSLCUserLogMsg(&message);
}

} // namespace korva
