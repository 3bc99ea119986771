/// Building what all nodes share. Whatever fails here is fatal, and is reported under the given name.
#pragma once

#include "win/blocks.h"

namespace korva::win {

/// Reads the configuration; in service mode there is one owner without points. `scope` is `GLOBAL_TBL` or 0.
win_global_block& win_init_global(p2vName master, unsigned nodeCount, std::uint16_t scope);

// table_setup.cpp

win_global_block& createGlobalBlock(std::uint16_t scope, p2vName reporter);
void createSystemTable(win_global_block& global, std::uint16_t scope, p2vName reporter);
/// Needs the totals and the configuration.
void createPointTables(win_global_block& global, std::uint16_t scope, p2vName reporter);

} // namespace korva::win
