/// The regions of configuration memory that the database lives in, named by the area codes of "tree.h".
#pragma once

#include "foundation/database/tree.h"
#include "foundation/executive/names.h"

#include <cstdint>

namespace korva {

/// Lists the regions, `cfg_NodeCount` + 2 at most, and returns their number.
int get_dbmr_info(int* areas);
/// `DB_BAD_AREA` comes with zeros.
db_status get_dbmr_node_info(int area, std::uint32_t* base, std::uint32_t* size);

/// `kind` becomes 1 with several partitions, 2 with one, and -1 with `DB_BAD_AREA`.
db_status semaphore_name(p2vName* name, int* kind, int area);
/// Creates a semaphore for each region, when the caller is in the first partition. 0 or `DB_REFUSED`.
db_status dbmr_init();

/// After a restore: unlinks every table that was created at run time, and empties the heap and the error log.
void dbmr_clean();
/// Unlinks the subtrees that begin at or above the boundary, or with `below` under it.
void check_tree(TID* tid, std::uint32_t boundary, int below);

} // namespace korva
