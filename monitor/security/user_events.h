/// What users did: the entry that the system logger makes of each message it hears.
#pragma once

#include "foundation/system/user_log.h"
#include "foundation/time/calendar.h"

#include <cstddef>
#include <cstdint>

namespace korva {

struct UserEventRecord {
    BigEndian<UserEventType> type;
    Date date;
    Time time;
    std::uint8_t unused1[3];
    std::uint8_t attempts;
    std::uint8_t unused2[4];
    char userName[24];
    char channelName[6];
    char text[80];
    char padding[2];
};
static_assert(sizeof(UserEventRecord) == 132 && offsetof(UserEventRecord, text) == 50);

/// Sends the system logger a message with a heap copy of the text. The names and the text may be null.
int reportUserEvent(UserEventType type, const char* userName, const char* channelName, const char* text = nullptr);

} // namespace korva
