#pragma once

#include "foundation/system/command_status.h"

namespace korva {

constexpr CommandStatus kUnzipSpawnFailed = 514;
constexpr CommandStatus kUnzipActivateFailed = 515;
constexpr CommandStatus kExpansionFailed = 521;

/// Expands a ".ZLB" file into the file of the same name without the extension, through the decompression service.
/// A damaged or truncated file gives `kExpansionFailed` and leaves no output; a refusal of the service 0x200 plus its
/// answer. `outputName`, which may be null, receives a text that lasts until the next call.
[[nodiscard]] CommandStatus J685_UnZip(const char* name, bool verbose, const char** outputName);

} // namespace korva
