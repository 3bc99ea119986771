/// Receiving files with ZMODEM. They land in /ram, under the last part of their name in upper case.
#pragma once

#include "foundation/system/command_status.h"

namespace korva {

/// The body of "rz", for a process whose standard input is the session's terminal. Gives 0 whatever happens: since
/// the terminal carries the transfer, the outcome goes to the kernel error log.
CommandStatus J685_Zmodem_Download(Arguments arguments);

namespace zmodem {

class ReceiverLink;

enum class Outcome { done, failed, interrupted };

/// The protocol's side of it, from the first ZRINIT to ZFIN.
Outcome receiveFiles(ReceiverLink& link);

} // namespace zmodem
} // namespace korva
