/// The bodies of "dl", "sc" and "dc". A configuration is checked whole before it takes the place of the present one.
#pragma once

#include "foundation/system/command_status.h"
#include "monitor/configuration/config_image.h"

namespace korva {

/// Receives S-records on the terminal and loads them. Returns 0, also for a Ctrl-C before any data, or -1.
int DL(int fd);
/// Loads S-records (".shx"), or a binary image: one as it was built, or one from `DC`.
CommandStatus SC(const char* path);
/// Writes the configuration, without the tables made at run time, to a ".bin" file. 0, or -1 with the error number set.
int DC(const char* path);

void korvaClearMemoryAndLogMessage();
/// Takes what was read from S-records into use, and logs the change. False, and nothing changed, when it is no
/// configuration.
[[nodiscard]] bool loadRecords(const std::optional<ConfigImage>& image, bool verbose);
/// Says so when it fails.
[[nodiscard]] bool prepareToLoad();

} // namespace korva
