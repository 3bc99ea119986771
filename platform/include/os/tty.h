/// Terminals: the serial ports "/tyCo/0" (the console) to "/tyCo/35", and the pseudo terminals of network sessions.
///
/// A read waits for the first character, or in line mode for a whole line, and gives 0 for Ctrl-D on an empty line. A
/// write waits for room. Once the far end of a pseudo terminal has hung up, reads, writes and `select` fail.
/// The requests of the serial driver are in "os/serial.h".
#pragma once

#include "os/io.h"

namespace os {

// Requests of every terminal.
constexpr int kFioNread = 1;        ///< int*: characters that wait to be read.
constexpr int kFioFlush = 2;        ///< Drops what waits in both directions.
constexpr int kFioSetOptions = 3;   ///< The option bits, by value.
constexpr int kFioBaudRate = 4;     ///< The rate, by value.
constexpr int kFioGetOptions = 5;   ///< Returns the option bits.
constexpr int kFioNwrite = 6;       ///< int*: characters that wait to be sent.
constexpr int kFioRflush = 7;       ///< Drops what waits to be read.
constexpr int kFioWflush = 8;       ///< Drops what waits to be sent.
constexpr int kFioRbufSet = 9;      ///< The size of the read buffer, by value.
constexpr int kFioWbufSet = 10;     ///< The size of the write buffer, by value.
constexpr int kFioProtoHook = 11;   ///< A `ProtocolHook`, or null.
constexpr int kFioProtoArg = 12;    ///< The hook's argument, by value.
constexpr int kFioCancel = 13;      ///< The calls that wait on the terminal fail.
constexpr int kSioBaudSet = 0x1003; ///< As `kFioBaudRate`.
constexpr int kSioBaudGet = 0x1004; ///< int*: the rate.

/// Sees each character as it arrives, at interrupt level. Returns true to consume it.
using ProtocolHook = bool (*)(int argument, char character);

// Option bits.
constexpr int kOptRaw = 0;
constexpr int kOptEcho = 0x01;
constexpr int kOptCrMod = 0x02;  ///< CR, or CR LF, is read as LF; LF is sent as CR LF.
constexpr int kOptTandem = 0x04; ///< XON and XOFF control the flow, and are not read.
constexpr int kOpt7Bit = 0x08;
constexpr int kOptMonTrap = 0x10; ///< The trap character enters the boot monitor. This board has none to enter.
constexpr int kOptAbort = 0x20;   ///< Control keys go to the shell that runs on the terminal.
constexpr int kOptLine = 0x40;    ///< Input is edited, and read, a line at a time.
constexpr int kOptTerminal = kOptEcho | kOptCrMod | kOptTandem | kOpt7Bit | kOptMonTrap | kOptAbort | kOptLine;

/// Chooses the trap character of all terminals.
void tyMonitorTrapSet(char character);

} // namespace os
