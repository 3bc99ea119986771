/// The body of "si": what identifies the board and its configuration.
#pragma once

#include "foundation/database/tid.h"
#include "foundation/system/command_status.h"

#include <string_view>

namespace korva {

/// With "/F" the configuration header follows in full.
CommandStatus J685_Display_Sysinfo(Arguments arguments);

/// The label and dots in 40 columns, then the values.
[[gnu::format(printf, 2, 3)]] void korvaPrintLine(const char* label, const char* format, ...);
void printPmcSioInfo();

void print_config_signature(bool full);
/// A labelled text, on two lines when it is long.
void printSplit(const char* label, std::string_view text);

/// The record of CFG_WDL.
struct DeviceDescription {
    char description[82];
    char unused[10];
    char serialNumber[34];
};
static_assert(sizeof(DeviceDescription) == 126);

/// Null when the table is missing or too short.
const DeviceDescription* getWdlTable();

/// The value of the first such key behind the section's heading, in a table that holds an INI text. Stores at most
/// `size` characters and a terminator, and returns `buffer`; null when there is no value.
char* korvaGetCFGDVINIValue(const TID* table, const char* section, const char* key, char* buffer, int size);
char* getDeviceName(char* buffer, int size);

} // namespace korva
