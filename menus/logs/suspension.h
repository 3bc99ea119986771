#pragma once

#include "foundation/executive/ids.h"

namespace korva::menus {

/// Records in the kernel error log why a process of the menus stops.
void q935_suspend_info(const char* file, int line, int code);

struct Place {
    const char* file;
    int line;

    /// As a default argument: the place of the call.
    static Place here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) { return {file, line}; }
};

/// For a process that cannot get what it needs.
[[noreturn]] void suspendForGood();
[[noreturn]] void giveUp(int code, Place where = Place::here());

inline void require(p2vStatus status, Place where = Place::here())
{
    if (status != p2vStatus::ok)
        giveUp(static_cast<int>(status), where);
}

} // namespace korva::menus
