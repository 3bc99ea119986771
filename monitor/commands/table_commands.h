/// The bodies of "dir" and "ft". They take no lock: they are meant for a quiet system.
#pragma once

#include "foundation/database/tid.h"
#include "foundation/system/command_status.h"

namespace korva {

/// Lists the global tables and those of the maintenance partition.
CommandStatus J685_Directory(Arguments arguments);
/// A line for each table of the tree, by name.
void J685_Dir_Search(TID* root);
void J685_Display_Tid(const TID& tid);

/// Describes one table; `kInvalidId` when there is none of that name.
CommandStatus J685_Find_Tbl(Arguments arguments);
/// Verifies the checksums of the partition's and the global tables, and describes the first that fails.
CommandStatus J685_VerifyDatabase();

} // namespace korva
