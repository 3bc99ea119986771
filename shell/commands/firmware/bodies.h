/// The bodies of the firmware commands, which the C interpreter can call too. They leave the checks of the session and
/// of the applications to the handlers. See docs/shell.md.
#pragma once

#include "foundation/system/command_status.h"

namespace korva {

/// Makes the kernel and the application in /ram the ones that boot next, and keeps the present ones in the secondary
/// bank. Returns 0, also when there is nothing to copy, or -1.
int CF();

/// `aeMD5`, and with "/S" the swap of the two banks.
CommandStatus MD5(const char* switchText, const char* path);
/// `aeMD5CompareFiles`.
int korvaMD5CompareFiles(const char* first, const char* second);

/// Programs the expansion card's FPGA from a plain or a compressed file, after asking.
CommandStatus CG(const char* path, int verbose);

/// Installs a package from where it lies, or shows its manifest.
CommandStatus CH(const char* path, int force, int confirm, int viewOnly);
/// Keeps /ram/hsp.tar as the package in use and the last one beside it, and installs it.
CommandStatus CH_NoArgs();
CommandStatus CH_Undo();

} // namespace korva
