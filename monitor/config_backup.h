/// Saving the loaded configuration to a file, and bringing it back. All results are command statuses.
#pragma once

#include <cstdint>

namespace korva {

inline constexpr char kConfigBackupName[] = "config.bin";

/// The path lies under the customer-file location or on the RAM disk; null stands for `kConfigBackupName` in the
/// former. A failed backup leaves the earlier one, and a file that does not verify is not restored.
int J685_Create_Configuration_BackupFile(const char* path);
int J685_Restore_Configuration_BackupFile(const char* path);

/// Checks the links of the caller's table tree, or of the global one, and cuts those that lead above `highest`.
int J685_Verify_TableDirectory(std::uint32_t lowest, std::uint32_t highest, int global);

} // namespace korva
