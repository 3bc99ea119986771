/// The manifest's lines that write an embedded image to a file.
#pragma once

#include "foundation/memory/heap.h"
#include "installer/manifest_line.h"

#include <set>
#include <string>

namespace korva {

struct FileKind {
    bool compressed = false;
    bool hasTrailer = false;
};

struct ManifestRun {
    int flags;
    std::set<int> damagedLines;
    /// The release cannot be installed whole, so no more of it is.
    bool firmwareWithheld = false;
    /// Holds one expanded image at a time. Allocated on first use.
    Buffer expansion;
};

struct LineOutcome {
    std::string location; ///< Empty when nothing was written.
    std::string process;
    /// The copy that was written when it was not the location itself, which was found as the release has it.
    std::string verified;
};

/// Whether the line names an image that does not expand, or fails its trailer. Prints nothing.
[[nodiscard]] bool carriesDamagedImage(const ManifestLine& line, FileKind kind, ManifestRun& run);

/// False, after a message, when the line failed.
bool parseFile(const ManifestLine& line, FileKind kind, ManifestRun& run, LineOutcome* outcome);
/// Also verifies the written file.
bool parseMd5File(const ManifestLine& line, FileKind kind, ManifestRun& run, LineOutcome* outcome);

} // namespace korva
