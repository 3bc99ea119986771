/// Saving the loaded configuration to a file, and bringing it back.
#pragma once

#include "foundation/system/command_status.h"
#include "monitor/configuration/config_image.h"

namespace korva {

inline constexpr char kConfigBackupName[] = "config.bin";

/// The path lies under the customer-file location or on the RAM disk; null stands for `kConfigBackupName` in the
/// former. A failed backup leaves the earlier one, and a file that does not verify is not restored.
CommandStatus J685_Create_Configuration_BackupFile(const char* path);
CommandStatus J685_Restore_Configuration_BackupFile(const char* path);

/// Whether a backup, or any other dump of configuration memory, may take the place of the configuration. Its links to
/// tables of the heap, which it does not hold, are cut; what is wrong is said on the error output.
[[nodiscard]] CommandStatus verifyBackup(ConfigImage& image);

} // namespace korva
