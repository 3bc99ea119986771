/// The bodies of "d", "f" and "cs". Addresses and values are hexadecimal; items are big-endian.
#pragma once

#include "foundation/system/command_status.h"

#include <cstdint>

namespace korva {

/// What "dl" has received, and the line with which the configuration tool begins to read it back.
inline constexpr char kDownloadFile[] = "/ram/dl_file.shx";
inline constexpr char kFirstReadBackCommand[] = "d 50010000 50010004";

/// Below Read/Write, whatever may hold a secret shows as 0xff. Ctrl-C stops it, and a dump without arguments goes on.
CommandStatus J685_Dump(Arguments arguments);
/// Loads the downloaded configuration, and dumps a range of it as it was in the file. A bad file changes nothing.
/// The applications must have been suspended.
CommandStatus dumpDownloadFile(const char* start, const char* end);

/// A range that is not all writable memory is refused whole.
CommandStatus J685_Fill(Arguments arguments);
/// Reads a number of at most eight digits; the label names it in a complaint.
CommandStatus J685_ParseValue(const char* label, const char* text, std::uint32_t* value);

/// Says whether the CRC of the partition's configuration header holds.
CommandStatus J685_Check_Sum(Arguments arguments);

/// Returns the destination.
void* J685_Memcpy(void* destination, const void* source, std::uint32_t length);

/// Says that the board has no such memory, and gives the status for it.
CommandStatus refuseAddress(std::uint32_t start, std::uint32_t length);

} // namespace korva
