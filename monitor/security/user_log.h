/// Reading the ring of user events, which the menus create and the system logger fills.
#pragma once

#include "monitor/security/user_events.h"

namespace korva {

inline constexpr char kUserEventTable[] = "VRUSREVT";
inline constexpr char kDefaultUserLogFile[] = "/ram/UserLog.csv";

// The modes of `J685_DecodeUserLog`.
constexpr int kUserLogDisplay = 1;
constexpr int kUserLogCsv = 2;

/// Stores the entry's line, of at most `size` bytes with its terminator, and returns `buffer`. An addition or a
/// deletion that does not yet say who made it is completed in place.
char* J685_DecodeUserLog(UserEventRecord* entry, char* buffer, int size, int mode);

/// Both go from the newest entry to the oldest, and return a command status.
int J685_DisplayUserLog();
/// "-" stands for the console, null for `kDefaultUserLogFile`.
int J685_SaveUserLogToCSV(const char* path);

/// The ring's data, or null. The address is good until the next configuration load.
void* J685_FindEventTable();

} // namespace korva
