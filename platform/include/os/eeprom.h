/// The board's serial EEPROM. Calls return `kOk`, or `kError` with the error number set.
#pragma once

#include "os/kernel.h"

#include <cstdint>

namespace os {

int qfxEepromInit();
int qfxEepromRead(int unit, std::uint32_t offset, std::uint32_t length, void* buffer);
int qfxEepromWrite(int unit, std::uint32_t offset, std::uint32_t length, const void* data);
/// Runs the driver's show method for each EEPROM device.
void qfxEepromShow();

/// The name, in the symbol table, of the driver's array of `VxbDeviceMethod`.
constexpr const char* kEepromMethodTable = "serialEepromDrv_methods_rw";
/// The entry that `qfxEepromShow` runs, an `int(VxbDevice*, int verbosity)`.
constexpr int kEepromShowMethod = 5;

/// What the `pDrvCtrl` of an EEPROM device points at.
struct EepromControl {
    std::uint32_t unit;
    std::uint32_t size;
    std::uint32_t busAddress;
    std::uint32_t reserved[3];
    std::uint32_t writeProtected; ///< Writes are refused unless this is 0.
};

} // namespace os
