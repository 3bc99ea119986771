/// Bringing configuration memory into use when the module starts. Nothing here locks: the applications must not run.
#pragma once

#include <cstdint>

namespace korva {

// Start-up calls these six, in this order. All of them cope with blank and with damaged memory.

/// Says which kind of configuration is there and fills the partition list. RAM copies go out of use.
void cfg_CheckConfigType();
/// Also makes the tables forget the last run: their owners, their locks and what they kept in RAM.
void cfg_ClearNvramTrailer();
void cfg_CopyConfigToSRAM();
/// The tables named in the embedded text "ConfigInNvramTable" do without their RAM copy.
void cfg_ConfigStayInNvram();
/// Replaces the kernel directory by an empty one, or by none with a single partition.
void cfg_InitMultiNode();
/// Sets a clock that shows an implausible year from the header's time stamp.
void cfg_CheckTheTime();

/// 1 when memory holds a configuration, else 0.
int cfg_TestUserflag();
/// 1 when that is the built-in default, else 0.
int cfg_TestForDefaultedConfig();
/// The bytes from the base to the non-volatile heap; 0 when the header names no such place.
std::uint32_t cfg_GetConfigSize();

/// The same byte in the RAM copy of the partition that a table's control word names, or else `address` itself.
std::uint32_t cfg_TranslateAddress(std::uint16_t control, std::uint32_t address);

} // namespace korva
