/// One command at a time, whatever its session, moves or rewrites the firmware: the firmware banks, the package banks,
/// the boot flash, the expansion card's FPGA, and the volumes that hold them. None does while the installer's package
/// step runs, which may go on after the installer stopped waiting for it.
#pragma once

#include "foundation/support/cleanup.h"
#include "foundation/system/command_status.h"

#include <optional>

namespace korva {

/// What a command gives when another session's command, or the installer's package step, holds the firmware.
constexpr CommandStatus kFirmwareBusy = 540;

/// Held for the whole of such a command, its questions included, so that nobody changes the banks between the answer
/// and the work. A second command is refused rather than made to wait, since it was meant for banks that the first is
/// changing. The task that holds it may take it again. It is given back when the command ends, also when an abort or a
/// hang-up deletes the task.
class FirmwareWork : Pinned {
public:
    FirmwareWork();

    /// False when another task or the package step holds it: the refusal has been printed, and the command changes
    /// nothing.
    [[nodiscard]] bool admitted() const { return release_.has_value(); }

private:
    std::optional<Cleanup> release_;
};

} // namespace korva
