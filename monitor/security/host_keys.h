/// The SSH host keys. Their files lie on the RAM disk, so a copy of each is kept in configuration memory.
#pragma once

namespace korva {

inline constexpr char kRsaKeyTable[] = "SSH_RSAS";
inline constexpr char kDsaKeyTable[] = "SSH_DSAS";

// The actions of `korvaRecoverSSHKeyFile`.
constexpr int kRestoreRsaKey = 0;
constexpr int kRestoreDsaKey = 1;
constexpr int kSaveRsaKey = 2;
constexpr int kSaveDsaKey = 3;

/// 0 or -1. Any other action does nothing and is returned.
int korvaRecoverSSHKeyFile(int action);

/// Saves both keys, and returns the result for the DSA key.
int CheckifSSHKeyTableisAvailable();
/// For after the tables have come from the partner controller: restores the files that differ, around a restart of the
/// server. 0, -1 when a file could not be restored, or the failure of the restart.
int SyncSSHKeyTablewithActiveCCU();

} // namespace korva
