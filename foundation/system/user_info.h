/// Who does something, as the system log is told with WIN commands and maintenance actions.
#pragma once

#include "foundation/support/big_endian.h"
#include "foundation/support/text.h"

namespace korva {

struct win_userinfo {
    /// The bit of `flags` that has the user's commands logged.
    static constexpr std::uint32_t kLogCommands = 0x01;

    char userName[24];
    char portTaskName[6];
    be16 unused;
    be32 flags;
};
static_assert(sizeof(win_userinfo) == 36);

/// A null name stays empty.
inline win_userinfo loggedUserInfo(const char* userName, const char* portName)
{
    win_userinfo info{};
    setText(info.userName, userName ? userName : "");
    setText(info.portTaskName, portName ? portName : "");
    info.flags = win_userinfo::kLogCommands;
    return info;
}

} // namespace korva
