/// Table identifiers and the whole database, on standard output.
#pragma once

#include "foundation/config/headers.h"
#include "foundation/database/tid.h"

namespace korva {

/// Every field of an identifier; `verbose` adds the fields' addresses.
void J581_PrintTID(const TID* tid, int verbose);
/// 0, or -1 after an error line.
int J581_PrintTableTID(const char* name, int verbose);

/// The configuration headers and every tree. Returns 0.
int J581_DumpDatabase();
/// 0, or 1 when there is no root: of the caller's tree, and of the global tree.
int printConfigSingleNodeDBase(const nvhead* header, int verbose);
int printConfigMultiNodeDbase(const multinode_nvhead* header, int verbose);
/// One line for each table below `tid`, by name.
void printTID(TID* tid);

} // namespace korva
