/// Terminals: the serial ports "/tyCo/0" (the console) to "/tyCo/35", and the pseudo terminals of network sessions.
#pragma once

#include "os/io.h"

namespace os {

// Requests of every terminal.
constexpr int kFioNread = 1;       ///< int*: characters that wait to be read.
constexpr int kFioFlush = 2;       ///< Drops what waits in both directions.
constexpr int kFioSetOptions = 3;  ///< The option bits, by value.
constexpr int kFioBaudRate = 4;    ///< The rate, by value.
constexpr int kFioGetOptions = 5;  ///< Returns the option bits.
constexpr int kFioNwrite = 6;      ///< int*: characters that wait to be sent.
constexpr int kFioRflush = 7;      ///< Drops what waits to be read.
constexpr int kFioWflush = 8;      ///< Drops what waits to be sent.
constexpr int kFioRbufSet = 9;     ///< The size of the read buffer, by value.
constexpr int kFioWbufSet = 10;    ///< The size of the write buffer, by value.

// Option bits.
constexpr int kOptRaw = 0;
constexpr int kOptEcho = 0x01;
constexpr int kOptCrMod = 0x02;  ///< CR, or CR LF, is read as LF; LF is sent as CR LF.
constexpr int kOptTandem = 0x04; ///< XON and XOFF control the flow.
constexpr int kOpt7Bit = 0x08;
constexpr int kOptAbort = 0x20; ///< Control keys go to the shell that runs on the terminal.
constexpr int kOptLine = 0x40;  ///< Input is edited, and read, a line at a time.
constexpr int kOptTerminal = kOptEcho | kOptCrMod | kOptTandem | kOpt7Bit | kOptAbort | kOptLine;

} // namespace os
