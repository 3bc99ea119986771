/// The format, size and free room of each volume.
#include "foundation/support/file.h"
#include "foundation/support/text.h"
#include "korva8360/volumes.h"
#include "os/files.h"
#include "shell/commands/volumes/file_system.h"

namespace korva {
namespace {

constexpr int kNameWidth = 6;
constexpr int kSizeWidth = 12;
constexpr std::uint32_t kKibibyte = 1024;
constexpr std::uint32_t kMebibyte = 1024 * kKibibyte;

void printValue(const char* label, std::uint32_t bytes, int width)
{
    const std::string text = bytes < kKibibyte   ? formatted("%s%uB", label, bytes)
                             : bytes < kMebibyte ? formatted("%s%uK", label, bytes / kKibibyte)
                                                 : formatted("%s%uMB", label, bytes / kMebibyte);
    os::printf("%-*s", width, text.c_str());
}

void displayVolume(const char* volume)
{
    constexpr int kQuotes = 2;
    os::printf("Volume: %-*s ", kNameWidth + kQuotes, formatted("'%s'", volume).c_str());
    if (!File::forReading(volume)) {
        os::printf("- Could not open '%s' err:%s\n", volume, errorText());
        return;
    }

    if (const auto format = examineVolume(volume)) {
        os::printf("Format:%-*s", kNameWidth, format->empty() ? "<UNKN>" : std::string(*format).c_str());
        std::uint32_t size = 0;
        std::uint32_t available = 0;
        if (os::volumeSize(volume, &size) == os::kOk && os::volumeFreeSpace(volume, &available) == os::kOk) {
            printValue("Size:", size, kSizeWidth);
            printValue("Available:", available, 0);
        }
    }
    os::printf("\n");
}

} // namespace

std::optional<std::string_view> examineVolume(const char* volume)
{
    os::FileStatus status{};
    if (os::stat(volume, &status) == os::kOk)
        return status.volumeFormat ? status.volumeFormat : "";
    os::printf("- ERROR: Could not 'stat' '%s': err:%s\n", volume, errorText());
    return std::nullopt;
}

void displayVolumeFormats()
{
    for (const char* volume : {korvaTffsVolumeName, korvaUserVolumeName, aeRamVolumeName})
        displayVolume(volume);
}

} // namespace korva
