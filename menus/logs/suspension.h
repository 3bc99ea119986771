#pragma once

#include "foundation/executive/ids.h"

#include <source_location>

namespace korva::menus {

/// Records in the kernel error log why a process of the menus stops.
void q935_suspend_info(const char* file, int line, int code);

/// For a process that cannot get what it needs.
[[noreturn]] void suspendForGood();
[[noreturn]] void giveUp(int code, std::source_location where = std::source_location::current());

inline void require(p2vStatus status, std::source_location where = std::source_location::current())
{
    if (status != p2vStatus::ok)
        giveUp(static_cast<int>(status), where);
}

} // namespace korva::menus
