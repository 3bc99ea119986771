/// Receiving S-records from the configuration tool, into `kDownloadFile`.
///
/// Behind the end record the tool may send Ctrl-C, `kFirstReadBackCommand`, and "boot".
#pragma once

#include <optional>
#include <string>

namespace korva {

struct Reception {
    enum class Outcome { complete, canceled, failed };

    Outcome outcome;
    bool dumpCmdExecuted = false; ///< The tool's command has had its answer.
    std::string surplus{};        ///< What came with that command, behind it.
};

/// Waits for the first character without limit, and ends with the tool's command or when the line falls silent. The
/// caller polls for Ctrl-C.
[[nodiscard]] Reception dlTransferData(int fd);

/// What waits on the terminal, up to 4 KiB. Nothing, after an error line, when none of it can be read.
std::optional<std::string> readBurst(int fd);

} // namespace korva
