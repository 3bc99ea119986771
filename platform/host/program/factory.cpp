#include "platform/host/program/factory.h"

#include "os/board.h"
#include "os/memory.h"
#include "platform/host/board/settings.h"
#include "platform/host/program/firmware_file.h"
#include "platform/host/storage/eeprom.h"
#include "platform/host/storage/flash.h"
#include "platform/host/storage/state_file.h"
#include "platform/host/storage/volumes.h"

#include <algorithm>
#include <fstream>

namespace host {
namespace {

namespace fs = std::filesystem;

/// The release that brought HRFS and /user. Later ones keep the customer's files there.
constexpr std::string_view kFirstWithUserVolume = "1.4/0";

constexpr std::uint32_t kBootMonitorVersionOffset = 0x1800;
constexpr std::uint32_t kRecoveryNameOffset = 32;

constexpr std::string_view kOtherSettings = R"(
# Ports with a loop-back plug (or "all"), and the pairs of HDLC ports that a cable joins.
[loopback]
# ports = COM2 COM8
# hdlc = local expansion

[radius]
# server = 127.0.0.1:1812
# secret =
)";

void writeFile(const fs::path& path, std::string_view content)
{
    fs::create_directories(path.parent_path());
    if (!(std::ofstream(path, std::ios::binary) << content << std::flush))
        throw std::runtime_error("cannot write " + path.string());
}

void programFlash(std::uint32_t address, const std::string& text)
{
    std::copy_n(text.c_str(), text.size() + 1, flashFrom(address).begin());
}

void fillFlash(const std::string& revision)
{
    powerOnFlash();
    const std::string bootrom(std::min<std::string_view>(revision, kFirstWithUserVolume));
    programFlash(kBootFlashStart, os::kBootromVersionMarker + bootrom + '\n');
    programFlash(kBootMonitorStart + kBootMonitorVersionOffset, "KOR Version 1.0.631-0002\n");
    programFlash(kRecoveryFlashStart + kRecoveryNameOffset, "Linux-2.6.31.4 v120_0101_10_01");
}

void fillVolumes(const std::string& revision)
{
    Volume& firmware = *volumeOfDrive(kFirmwareDrive);
    Volume& user = *volumeOfDrive(kUserDrive);
    firmware.wipe(Format::dosFs);
    user.wipe(revision >= kFirstWithUserVolume ? Format::hrfs : Format::erased);

    const std::string kernel = withTrailer(os::kBspRevisionMarker + revision + '\n', FirmwareType::kernel);
    const std::string application = withTrailer("KORVA application for " + revision + '\n', FirmwareType::application);
    for (const char* bank : {"primary", "secondary"}) {
        writeFile(firmware.directory() / bank / "vxWorks", kernel);
        writeFile(firmware.directory() / bank / "appl.out", application);
    }
    if (revision > kFirstWithUserVolume) {
        for (const Volume* volume : {&firmware, &user})
            writeFile(volume->directory() / "location.cfg", "CustomerFiles='/user'\n\n");
    }
}

} // namespace

void makeBoard(const FactoryOrder& order)
{
    const fs::path& directory = order.directory;
    if (fs::exists(directory) && !(fs::is_directory(directory) && fs::is_empty(directory)))
        throw std::runtime_error(directory.string() + " exists, and is not an empty directory");

    const std::string card = std::string("[pmc]\nfitted = ") + (order.withoutCard ? "no" : "yes") + '\n';
    writeFile(directory / "board.ini", card + std::string(kOtherSettings));
    useBoardDirectory(directory);
    fs::create_directory(directory / "ram");
    mapStateFile(kNvramFile, os::kNvramSize, 0);
    powerOnEeprom();
    fillFlash(order.bspRevision);
    fillVolumes(order.bspRevision);
}

} // namespace host
