/// Checking, comparing, backing up and restoring the installed firmware by its trailers.
#pragma once

#include "foundation/system/command_status.h"

namespace korva {

/// The switch's letter, in either case:
///
///     /A  verify all firmware and packages      /M  print the digest of the whole file
///     /B  back the primary bank up              /R  restore it from the secondary
///     /C  compare the two banks                 /V  verify the file
///
/// A word that goes on past the letter, such as a path, is none of them. Each has its own status for a failure, from
/// 533 to 539. A bank that boots is only replaced by one that does.
CommandStatus aeMD5(const char* switchText, const char* path);

// The rest return 0 or -1.

/// Whether the two trailers name the same digest. The data is not read.
int compareFiles(const char* first, const char* second, bool verbose);
int aeMD5CompareFiles(const char* first, const char* second);
int verify(const char* path, bool verbose);
/// Copies a file that verifies, and verifies the copy. No power cut leaves the controller without a bank to boot.
int copyFiles(const char* source, const char* target);

} // namespace korva
