/// The items of an unpacked package, each compared with what is installed and programmed if it differs.
#pragma once

#include "installer/package.h"
#include "installer/package_archive.h"

namespace korva {

struct ItemResults {
    bool programmed = false;
    bool failed = false;
    bool declined = false;
    bool eriProgrammed = false;
    int newBaudRate = 0; ///< Of the console after the reset; 0 when it stays.
};

/// A failing item does not stop the others.
[[nodiscard]] ItemResults installItems(const UnpackedPackage& package, const PackageRequest& request);

/// A half-programmed region may well show its new version. So a file on /tffs0 marks it as unfinished, and has the
/// next package program it whatever it shows. This removes the mark: `installItems` leaves that of the recovery
/// image, whose installation ends with the boot monitor's environment.
void markFinished(char letter);

} // namespace korva
