/// The two packages that are kept on /tffs0: the one in use, and the one before it.
#pragma once

#include "foundation/system/command_status.h"
#include "installer/caller.h"

#include <string>

namespace korva {

inline constexpr char kPackageFile[] = "hsp.tar";
inline constexpr char kPrimaryPackageDirectory[] = "/tffs0/HSP_Primary/";
inline constexpr char kSecondaryPackageDirectory[] = "/tffs0/HSP_Secondary/";
/// Exists only during a swap, or after an interrupted one.
inline constexpr char kRotatingPackageDirectory[] = "/tffs0/HSP_Primary.old/";

constexpr CommandStatus kNotAPackageDirectory = 513;
constexpr CommandStatus kUndoCanceled = 514;

/// Copies the previous package over the one in use, and installs it.
CommandStatus undoPackage(Caller caller);
CommandStatus aeCH_Undo();

/// Sees to it that both package directories exist, finishing an interrupted swap. With `fill`, one that had to be
/// made gets a copy of the other's package. Returns 0 or -1.
int validateDirectories(bool fill);

/// Exchanges two directories by way of a third name, in three renames, beginning with the one of that number. Stops
/// with -1 at a rename that fails.
int swapDirectories(int firstStep, const char* primary, const char* secondary, const char* old);
/// 1 for a directory, 0 for nothing, -1 for anything else.
int directoryExists(const char* path);
std::string trimTrailingSlash(std::string path);

/// Copies a file that verifies, and verifies the copy. Returns 0 or -1.
int copyAndVerifyFile(const char* sourceDirectory, const char* targetDirectory, const char* name);
/// Copies, showing the percentage. The target stays until the copy is whole, unless its room is needed. 0 or -1.
int copyFile(const char* source, const char* target);

} // namespace korva
