/// Where the customer's files (passwords, host keys, configuration) are kept: on /user when a location file says so,
/// otherwise on /tffs0. The `ae` names are the installer's names for the same state.
#pragma once

#include "foundation/upcalls.h"
#include "korva8360/volumes.h"

#include <cstddef>
#include <string>

namespace korva {

inline constexpr char korvaCustomerFileLocFileName[] = "/tffs0/location.cfg";
inline constexpr char korvaCustomerFileLocFileName_ALT[] = "/user/location.cfg";

/// Null until it is settled, then `korvaTffsVolumeName` or `korvaUserVolumeName`: compare the pointers.
extern const char* korvaCustomerLoc;
extern const char*& aeCustomerLoc;

constexpr std::size_t kCustomerPathSize = 1024;

/// Settles the location on first use. Then fills the buffer, of `kCustomerPathSize` bytes, with the path of the
/// customer file (a null name: of the location itself) and returns it. A null buffer gives null.
/// `aeGetDir` is the same.
char* korvaGetDir(char* buffer, const char* name);
/// What `korvaGetDir` gives, as a string.
std::string customerPath(const char* name);
/// `korvaCustomerLoc`, settled.
const char* customerLocation();

/// Write and remove the location files; 0 or -1. Neither changes `korvaCustomerLoc`.
int korvaCusFileLoc_Create();
int aeCusFileLoc_Create();
int korvaCusFileLoc_Delete();
int aeCusFileLoc_Delete();

/// Makes /user the location, or for any other volume /tffs0, now and after a restart. False when that could not be
/// recorded; the location is then the old one.
[[nodiscard]] bool setCustomerLocation(const char* volume);

} // namespace korva
