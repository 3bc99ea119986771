/// The board as a whole, but for its serial ports.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace host {

/// Brings up the volumes, the flash, the EEPROM, the FPGA and the bus. Once in a process, after `startKernel` and
/// `useBoardDirectory`. Throws `std::runtime_error` when the directory's files cannot be used.
void powerOnHardware(bool afterWatchdogReset = false);

/// Makes `os::sysBspRev` give the revision of that kernel image.
void runKernelImage(std::string_view image);

/// The rate at which the boot monitor runs the console: the last that was written whole into its table, or 9600.
int bootMonitorBaudRate();

} // namespace host
