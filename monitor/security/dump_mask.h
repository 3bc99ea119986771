/// Keeps passwords, hashes and keys out of a memory dump.
///
/// Copies of them turn up in login records, file buffers, freed blocks and the module's own settings, and nobody keeps
/// a list of those. So the mask knows what is safe to show, and hides all the rest.
#pragma once

#include "foundation/database/tid.h"

#include <cstdint>
#include <span>
#include <vector>

namespace korva {

class DumpMask {
public:
    /// Hides nothing.
    static DumpMask none();
    /// Shows the loaded configuration, the tables of every partition wherever their data lies, the block headers of the
    /// non-volatile heap, the firmware in flash and the FPGA's registers.
    static DumpMask ofMemory();
    /// For a configuration that lies at `kConfigBase` as it was built, before it is relocated. Shows only that.
    static DumpMask ofImage(std::span<const std::uint8_t> image);

    /// `bytes` is a copy of the memory at `address`. Those that are hidden become 0xFF.
    void apply(std::uint32_t address, std::span<std::uint8_t> bytes) const;

private:
    struct Range {
        std::uint32_t start;
        std::uint64_t size;
    };

    DumpMask() = default;
    void show(std::span<const std::uint8_t> memory);
    void showDatabase();
    void hideSecrets(const TID& table, std::uint32_t address, std::uint32_t size);

    std::vector<Range> shown_;
    std::vector<Range> secret_; ///< Hidden, also within what is shown.
};

} // namespace korva
