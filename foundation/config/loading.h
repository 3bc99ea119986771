/// Taking a new configuration into use, while the applications are stopped.
#pragma once

#include <cstdint>

namespace korva {

// After an image has been copied into configuration memory: `cfg_SetConfigType`, `cfg_CheckConfigType`,
// `cfg_ResetNvramBlock`, `cfg_InitMultiNode`, `cfg_AdjustTableAddrs`, `cfg_GenerateTableCSum`.

/// Recognises the image and records its type. -1, with nothing changed, when `checkConfigImage` refuses it.
int cfg_SetConfigType();
/// Records the type with the time; -1 for one that is no `ConfigType`.
int cfg_SetConfigToType(int type);
int cfg_SetConfigAsType();
/// Empties the non-volatile heap, and with it the kernel error log.
void cfg_ResetNvramBlock();
/// Moves each partition's addresses to where the partition lies, and marks every table with its partition. -1 when a
/// tree is damaged.
int cfg_AdjustTableAddrs();
void cfg_SetTidNodeId(struct TID* root, int partition);
/// 0 or -1.
int cfg_GenerateTableCSum(int verbose);

/// A single partition without tables, in service mode.
void cfg_CreateDefaultConfiguration();

// The result of `cfg_TestConfigBackupFile`: one of the first three or 0, plus one of the others or 0.
constexpr int kBackupMissing = 1;
constexpr int kBackupUnreadable = 2;
constexpr int kBackupTooShort = 4;
constexpr int kNoConfigurationLoaded = 0x100;
constexpr int kBackupCrcDiffers = 0x200;
constexpr int kBackupVersionDiffers = 0x400;
constexpr int kBackupDateDiffers = 0x800;
constexpr int kLoadedTablesInvalid = 0x1000;

/// 0 when the file (null: the customer's "config.bin") is a backup of the loaded configuration.
int cfg_TestConfigBackupFile(const char* path);

} // namespace korva
