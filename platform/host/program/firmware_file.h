/// Firmware files as the boot ROM sees them. It has its own reading of the trailer, as on the controller.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

enum class FirmwareType { kernel = 2, application = 3 };

struct FirmwareFile {
    std::string data;   ///< Without the trailer.
    std::string digest; ///< Of the data, in hexadecimal.
};

/// Nothing unless the file ends with a trailer of that type that matches its data.
std::optional<FirmwareFile> readFirmware(const std::filesystem::path& path, FirmwareType type);
std::string withTrailer(const std::string& data, FirmwareType type);

/// Nothing when the host's file cannot be read.
std::optional<std::string> readHostFile(const std::filesystem::path& path);

} // namespace host
