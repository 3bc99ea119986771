/// The tables of the network configuration.
#pragma once

#include "foundation/database/tables.h"

namespace korva {

inline constexpr char Q846_table_if[] = "Q846_IF";
inline constexpr char Q846_table_hostcfg[] = "Q846HOST";

struct InterfaceRecord {
    be32 unused1;
    be32 address;
    char unused2[8];
};
static_assert(sizeof(InterfaceRecord) == 16);

struct HostRecord {
    char name[16]; ///< Without a terminator when full.
    be32 address;
    be16 unused;
};
static_assert(sizeof(HostRecord) == 22);

inline bool hasNetworkInterfaces()
{
    void* records = nullptr;
    return get_tbl(Q846_table_if, &records) > 0;
}

} // namespace korva
