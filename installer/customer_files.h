/// Moving the customer's files (host keys, passwords, configuration) from one volume to another.
///
/// A move copies everything, then changes the customer-file location, and only then deletes the sources. So the files
/// are whole at the location at every moment, and an interrupted move may simply be repeated. The routines return 0,
/// or -1 when something could not be copied: the location and the sources are then as they were.
#pragma once

#include "installer/caller.h"

namespace korva {

/// The location becomes /user when that is the destination, and /tffs0 otherwise.
int moveCustomerFiles(const char* from, const char* to, Caller caller = Caller::shell);
/// The same for the host keys and the passwords alone.
int moveSecurityFiles(const char* from, const char* to);

/// A null volume is the customer-file location. With a positive `step` the work is shown, numbered from there.
/// Returns 0; what cannot be deleted gets a warning.
int korvaDeleteCustomerFiles(int step, const char* volume);
int aeDeleteCustomerFiles(int step, const char* volume);
int aeDeleteSecurityFiles(int step, const char* volume);

int korvaMoveCustomerFiles_ToUser();
int korvaMoveCustomerFiles_ToTffs0();
int aeMoveCustomerFiles_ToUser();
int aeMoveCustomerFiles_ToTffs0();
/// "ToRam" moves from /user, and "Back" from /ram.
int aeMoveCustomerFiles_ToRam();
int aeMoveCustomerFiles_BackToUser();
int aeMoveSecurityFiles_ToUser();
int aeMoveSecurityFiles_ToTffs0();
int aeMoveSecurityFiles_ToRam();
int aeMoveSecurityFiles_BackToUser();
int aeMoveSecurityFiles_BackToTffs0();

} // namespace korva
