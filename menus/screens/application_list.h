/// The menus that applications have registered: one list for each partition, in the order of the application ids.
#pragma once

#include "foundation/executive/process.h"
#include "menus/windows/menu_tree.h"

#include <cstdint>

namespace korva {

/// Entries are only ever added, and are complete when they are, so the lists are read without a lock.
struct vr_app_menu_entry {
    static constexpr std::uint32_t kWideInterface = 0x01;

    Ptr32<vr_app_menu_entry> next;
    sbe32 application;
    Ptr32<const char> name;
    Ptr32<const proc_desc> descriptor;
    be32 argument;
    be32 flags;
};
static_assert(sizeof(vr_app_menu_entry) == 24);

namespace menus {

/// The process that keeps the lists. Its argument is the address of the `Partition`.
void q935_app_menu_handler(const StartArguments& arguments);

} // namespace menus
} // namespace korva
