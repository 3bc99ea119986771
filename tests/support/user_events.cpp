#include "tests/support/user_events.h"

#include "foundation/memory/heap.h"
#include "foundation/support/text.h"
#include "monitor/security/user_events.h"

#include <utility>

namespace korva::test {
namespace {

std::vector<std::string> events;

} // namespace

int keepUserEvent(const UserLogMessage* message) asm("__wrap__ZN5korva18korvaSLCUserLogMsgEPKNS_14UserLogMessageE");

int keepUserEvent(const UserLogMessage* message)
{
    const HeapPtr<char> text(message->text.get());
    events.push_back(formatted("%u %s %s", number(message->type.value()), message->userName, message->channelName));
    if (text)
        events.back().append(" ").append(text.get());
    return 0;
}

std::vector<std::string> takeUserEvents()
{
    return std::exchange(events, {});
}

} // namespace korva::test
