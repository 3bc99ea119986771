/// Receiving files with ZMODEM. They land in /ram, under the last part of their name in upper case.
#pragma once

#include "foundation/support/cleanup.h"
#include "foundation/system/command_status.h"

#include <optional>
#include <string>

namespace korva {

/// The receiver serves one transfer at a time, whichever session or port asks. Held for the whole of a transfer; the
/// test and the taking are one step. When another transfer holds it, the refusal has been printed. It is given back
/// when this ends, also when its task is deleted.
class ZmodemReceiverClaim : Pinned {
public:
    ZmodemReceiverClaim();
    [[nodiscard]] bool taken() const { return release_.has_value(); }

private:
    std::optional<Cleanup> release_;
};

/// The body of "rz", for a process whose standard input is the session's terminal. The protocol's steps go to the
/// kernel error log, since the terminal carries the transfer; a failure is told on the terminal too, once it is free
/// again. Gives 0 when every file came whole, or when no transfer began (none came within the time, or Ctrl-C).
CommandStatus J685_Zmodem_Download(Arguments arguments);
/// The same, for a caller that holds a `ZmodemReceiverClaim` until this has returned.
CommandStatus zmodemDownloadClaimed(Arguments arguments);

/// Outcomes of "rz" of its own, beside the usage errors of its switches.
constexpr CommandStatus kRzSwitchRefused = 520;   ///< The usage was shown.
constexpr CommandStatus kRzPortUnavailable = 521; ///< The /t port could not be opened, or someone else holds it.
constexpr CommandStatus kRzTransferFailed = 522;  ///< The file being received was removed.
constexpr CommandStatus kRzNoReadThread = 523;
constexpr CommandStatus kRzBusy = 524; ///< Another transfer holds the receiver.

namespace zmodem {

class ReceiverLink;

enum class Outcome { done, failed, interrupted };

struct Reception {
    Outcome outcome;
    /// The name of the file that a failure cut short, if one had begun.
    std::string unfinished;
};

/// The protocol's side of it, from the first ZRINIT to ZFIN. A file is received under a name of its own and takes its
/// real name only once it has come whole, so that a failure leaves no file that looks whole, and an earlier file of
/// that name as it was.
Reception receiveFiles(ReceiverLink& link);

} // namespace zmodem
} // namespace korva
