/// A configuration on its way from a file into configuration memory. A load is read into an image, checked there, and
/// only then installed, so that a bad file changes nothing:
///
///     const auto image = readSRecordImage(path);        // or readBinaryImage
///     if (!image || !isLoadable(*image))
///         return failure;
///     installImage(*image);
///     return J685_PostProcessConfig(verbose);
#pragma once

#include "foundation/config/headers.h"
#include "foundation/memory/heap.h"

#include <cstdint>
#include <optional>
#include <span>

namespace korva {

/// The bytes from `kConfigBase` up to the last one that was given. Those that were not given are zero.
class ConfigImage {
public:
    ConfigImage() = default;
    explicit ConfigImage(Buffer bytes) : size_(bytes.size()), storage_(std::move(bytes)) {}

    /// The range must lie within configuration memory. False when memory is exhausted.
    [[nodiscard]] bool write(std::uint32_t address, std::span<const std::uint8_t> data);
    /// Makes the image at least that long, with zeros. The size must lie within configuration memory.
    [[nodiscard]] bool extendTo(std::size_t size);
    [[nodiscard]] std::span<std::uint8_t> bytes() const { return storage_.bytes().first(size_); }

private:
    std::size_t size_ = 0;
    Buffer storage_;
};

/// Nothing when the file cannot be read whole, or is larger than configuration memory. Prints nothing.
[[nodiscard]] std::optional<ConfigImage> readBinaryImage(const char* path);

/// Nothing when the file cannot be read or has a bad line. Without `endLine` the progress is shown. With it nothing is
/// shown, and a line of exactly that text ends the file and sets `*endLineSeen` to 1. A file that closes with its end
/// record need not give the zeros at the end of a configuration: the image reaches as far as its header says.
[[nodiscard]] std::optional<ConfigImage> readSRecordImage(const char* path, const char* endLine = nullptr,
                                                          int* endLineSeen = nullptr);

/// Whether `J685_PostProcessConfig` can take the image: it has a header as the configuration tool builds it, and its
/// table trees and tables lie inside it. Prints nothing.
[[nodiscard]] bool isLoadable(const ConfigImage& image);

/// Makes the image the content of configuration memory, and clears the rest. The applications must be stopped.
void installImage(const ConfigImage& image);

/// Recognises and relocates what was just installed, empties the non-volatile heap and renews the checksums. 0 or -1.
int J685_PostProcessConfig(int verbose);

/// The same for a dump of configuration memory, which is relocated already and whose `static_crc` no longer holds.
/// It loses the tables that were created at run time, and keeps its checksums. `verifyBackup` checks it.
int postProcessDump();

/// Reading, checking, installing and post-processing in one call, for an S-record file. Without post-processing the
/// data need not be a configuration, and a file without any changes nothing. 0 or -1.
int J685_srecFileLoad(const char* path, const char* endLine, int* endLineSeen, int skipPostProcessing);

} // namespace korva
