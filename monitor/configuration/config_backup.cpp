#include "monitor/configuration/config_backup.h"

#include "foundation/config/image_check.h"
#include "foundation/config/loading.h"
#include "foundation/config/startup.h"
#include "foundation/database/regions.h"
#include "foundation/support/file.h"
#include "foundation/support/text.h"
#include "korva8360/customer_location.h"
#include "monitor/configuration/config_image.h"
#include "monitor/configuration/table_directory_check.h"
#include "monitor/security/user_events.h"
#include "monitor/upcalls.h"
#include "os/files.h"

#include <cerrno>

namespace korva {
namespace {

std::optional<std::string> backupPath(const char* given)
{
    std::string standard = customerPath(kConfigBackupName);
    if (!given)
        return standard;
    if (liesUnder(given, customerLocation()) || liesUnder(given, "/ram"))
        return given;

    os::printErr("\nERROR: Must specify a path of either '%s' or '%s', \n  such as '%s'\n", standard.c_str(), "/ram/",
                 standard.c_str());
    return std::nullopt;
}

void reportWriteFailure(const char* path, std::uint32_t size)
{
    const int error = os::errnoGet();
    if (error != ENOSPC && error != EIO) {
        os::printErr("\nERROR: Could not open '%s' for writing (errno[%s])\n", path, os::strerror(error));
        return;
    }
    os::printErr("\nERROR: Error writing to file '%s': Wrote %d bytes, should be %u (errno[%s])\n", path, 0, size,
                 os::strerror(error));
    os::printErr("Saved configuration may be invalid\n");
}

CommandStatus confirmSaved(const char* path, std::uint32_t size)
{
    os::FileStatus status{};
    if (const int result = os::stat(path, &status); result != os::kOk) {
        os::printErr("\nERROR: Error getting 'stat' on file '%s'. err:%d errno[%s]\n", path, result,
                     os::strerror(os::errnoGet()));
        return kCommandError;
    }

    os::printf("Wrote %u bytes", size);
    if (status.size != size) {
        os::printf(" - expected %u\n\tAn error must have occurred - please check\n", status.size);
        os::puts("Saved configuration may be invalid");
        return kCommandError;
    }
    os::puts(" - Configuration Saved");
    return kSuccess;
}

std::optional<ConfigImage> readBackup(const char* path)
{
    os::FileStatus status{};
    if (os::stat(path, &status) != os::kOk) {
        os::printErr("\nERROR: File '%s' not found. (errno:%d [$%06x])\n", path, os::errnoGet(), os::errnoGet());
        return std::nullopt;
    }
    if (!File::forReading(path)) {
        os::printErr("\nERROR: Could not open '%s' (errno:%d [$%06x])\n", path, os::errnoGet(), os::errnoGet());
        return std::nullopt;
    }

    auto image = readBinaryImage(path);
    os::printf("Read %zu bytes", image ? image->bytes().size() : 0);
    if (!image) {
        os::printErr(" - expected %u\n\tAn error must have occurred - please check\n", status.size);
        os::printErr("The configuration may be invalid\n");
    }
    return image;
}

/// The built-in default has one partition and no tables, so nothing of it needs cleaning.
bool isDefaultConfiguration(const ConfigImage& image)
{
    const auto& header = *reinterpret_cast<const HeaderStart*>(image.bytes().data());
    return header.cfg_type == ConfigType::singlePartition && fieldText(header.cfg_name) == NVRAMDefaultedStr &&
           !header.dbase_anchor;
}

void restore(const ConfigImage& image)
{
    const CtrlCBlocked uninterrupted;
    const bool hasTables = !isDefaultConfiguration(image);
    installImage(image);
    os::printErr(" - Configuration Restored\n");
    os::printErr("%s", hasTables
                           ? " - Verifying table directory. . . \n"
                           : " - This is a default configuration.\n   There are no configuration tables to verify\n");
    cfg_CheckConfigType();
    cfg_ResetNvramBlock();
    if (hasTables) {
        dbmr_clean();
        os::printErr(" - Verification Complete.\n");
    }
}

} // namespace

CommandStatus verifyBackup(ConfigImage& image)
{
    const ImageFault fault = checkConfigImage(image.bytes(), ImageKind::backup);
    if (fault == ImageFault::none && isDefaultConfiguration(image))
        return kSuccess;

    CommandStatus status = fault == ImageFault::none ? kSuccess : kCommandError;
    if (fault == ImageFault::none || fault == ImageFault::badTree) {
        // This walk says which link is wrong, and cuts those to the heap.
        if (const CommandStatus links = verifyDirectories(image.bytes()); links != kSuccess)
            status = links;
    }
    return status;
}

CommandStatus J685_Create_Configuration_BackupFile(const char* path)
{
    const auto target = backupPath(path);
    if (!target)
        return kCommandError;
    const std::uint32_t size = cfg_GetConfigSize();
    if (cfg_TestUserflag() == 0 || size == 0) {
        os::printErr("\nERROR: Configuration 'userflag' is not valid - Configuration Not Saved\n");
        return kCommandError;
    }

    const CtrlCBlocked uninterrupted;
    os::printf("Saving configuration: size:%u bytes\n", size);
    if (!replaceFile(target->c_str(), {fromAddress<const std::uint8_t>(kConfigBase), size})) {
        reportWriteFailure(target->c_str(), size);
        return kCommandError;
    }
    return confirmSaved(target->c_str(), size);
}

CommandStatus J685_Restore_Configuration_BackupFile(const char* path)
{
    const auto source = backupPath(path);
    auto image = source ? readBackup(source->c_str()) : std::nullopt;
    if (!image)
        return kCommandError;
    if (const CommandStatus status = verifyBackup(*image); status != kSuccess) {
        os::printErr("\nERROR: The file is not a valid configuration backup - Configuration Not Restored\n");
        return status;
    }

    restore(*image);
    reportUserEvent(UserEventType::CFG_RST, korvaUserName() ? korvaUserName() : "*boot*",
                    korvaChannelName() ? korvaChannelName() : "UART");
    return kSuccess;
}

} // namespace korva
