/// The firmware directories: two banks of kernel and application, of which the boot ROM takes the first that
/// verifies, and the two last boot-flash packages.
#pragma once

namespace korva {

inline constexpr char kPrimaryBank[] = "/tffs0/primary";
inline constexpr char kSecondaryBank[] = "/tffs0/secondary";
inline constexpr char kKernelFile[] = "vxWorks";
inline constexpr char kApplicationFile[] = "appl.out";

/// Whether the boot ROM would start from that directory. Prints nothing.
[[nodiscard]] bool bankBoots(const char* directory);

/// Creates those that /tffs0 lacks, and returns 0.
int korvaCreateFirmwareDir();
int aeCreateFirmwareDir();
/// Moves the kernel and the application from the root of /tffs0, where the first releases kept them, into the primary
/// bank.
void adoptRootFirmware();
/// Gives /tffs0 both banks, for a boot ROM that has just learnt of them. Returns 0.
int verifyTffs0();

/// Moves the directories to another volume. A bank is whole wherever it bears its name, so the controller can boot at
/// every moment, and an interrupted move may simply be repeated. Returns 0, or -1 with the sources in place.
int korvaMoveFirmwareFiles(const char* source, const char* destination);
int aeMoveFirmwareFiles(const char* source, const char* destination);

/// Keeps the expansion card's FPGA file for the next release to program. Returns 0 or -1.
int preservePmcFpgaFile(const char* path);
/// Deletes the compressed form of that file, and returns 0.
int aePmcFpga_Delete();

} // namespace korva
