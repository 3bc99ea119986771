/// "sc" loads a configuration from a file, "dc" writes it to one, and "cc" keeps a received file on the flash.
#include "foundation/config/image_check.h"
#include "foundation/config/startup.h"
#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "foundation/support/text.h"
#include "korva8360/customer_location.h"
#include "monitor/configuration/config_backup.h"
#include "monitor/security/user_management.h"
#include "monitor/upcalls.h"
#include "shell/arguments.h"
#include "shell/commands/configuration/loading.h"
#include "shell/commands/firmware/firmware_work.h"
#include "shell/commands/handlers.h"

#include <cerrno>

namespace korva {
namespace {

constexpr CommandStatus kNoSuchFile = 513;
constexpr CommandStatus kNotCopied = 514;
constexpr CommandStatus kNoStateWord = 520;
constexpr CommandStatus kRecordsNotLoaded = 521;
constexpr CommandStatus kNoHeader = 522;
constexpr CommandStatus kWrongHeader = 523;
constexpr CommandStatus kBinaryNotLoaded = 533;
constexpr CommandStatus kBinaryNotRead = 534;
constexpr CommandStatus kPasswordsNotRebuilt = 535;

constexpr char kConfigurationFile[] = "device.shx";
constexpr char kDefaultDump[] = "/ram/device.bin";
constexpr std::string_view kRecordsExtension = ".SHX";
constexpr std::size_t kLongestPath = 159;

// Gives a caller its result and the error number in one return statement. DC prints its message
// first and calls this last, so the printing cannot replace the number.
int withError(int error, int result)
{
    os::errnoSet(error);
    return result;
}

// An empty path is refused, and so is one too long: 159 characters pass and 160 do not.
bool hasUsableLength(std::string_view path)
{
    return !path.empty() && path.size() <= kLongestPath;
}

CommandStatus reportMissing(const std::string& path)
{
    return fail(kNoSuchFile, "ERROR: File '%s' does not exist", path.c_str());
}

CommandStatus reportInvalid(CommandStatus status, const char* path)
{
    return fail(status, "ERROR: '%s' is not a valid configuration - not loaded", path);
}

// The one failure status covers a file that gave no image, an image that is not loadable, and
// post-processing that failed once the image was in place.
CommandStatus loadRecordFile(const char* path)
{
    os::printf("Processing SHX file '%s'\n", path);
    return loadRecords(readSRecordImage(path), true) ? kSuccess : reportInvalid(kRecordsNotLoaded, path);
}

// Checks the file in stages and installs nothing until the whole image has passed. An empty file
// counts as success and leaves the configuration as it is. If the size cannot be told, the
// comparison with zero is false and the checks go on.
CommandStatus loadBinaryFile(const File& file, const char* path)
{
    os::printf("Processing BINARY file '%s'\n", path);
    const auto size = file.size();
    if (size == 0U)
        return kSuccess;

    // The buffer has the size of the header field, so a file shorter than that field ends here
    // with kNoHeader.
    char flag[sizeof HeaderStart::userflag];
    if (os::read(file.fd(), flag, sizeof flag) != sizeof flag)
        return fail(kNoHeader, "ERROR: Could not read file header");
    if (fieldText(flag) != NVRAMUsedStr)
        return fail(kWrongHeader, "ERROR: Invalid file header ('USED' not found)");
    auto image = readBinaryImage(path);
    if (!image)
        return fail(kBinaryNotRead, "ERROR: Error writing data to NVRAM: Expected:%u Actual:%d", size.value_or(0), 0);

    // An image is judged as what it is: one that was built as the S-record loaders judge it, and a dump as a restored
    // backup is, and no other way.
    const bool asBuilt = imageType(image->bytes(), ImageKind::built).has_value();
    // The kind found here also chooses the post-processing below, so the check and the
    // post-processing have to follow the same flag.
    if (asBuilt ? !isLoadable(*image) : verifyBackup(*image) != kSuccess)
        return reportInvalid(kBinaryNotLoaded, path);
    installImage(*image);
    // By now the new image is installed. A failure here is reported by status alone, and SC still
    // rebuilds the password table for it.
    return (asBuilt ? J685_PostProcessConfig(0) : postProcessDump()) == 0 ? kSuccess : kBinaryNotLoaded;
}

// A closing quote is removed only if there was an opening one: "a b" in quotes becomes a b, while
// abc" keeps its quote. A lone quote gives an empty string, because nothing is left to test for
// the second one.
std::string withoutQuotes(std::string_view word)
{
    if (word.starts_with('"')) {
        word.remove_prefix(1);
        if (word.ends_with('"'))
            word.remove_suffix(1);
    }
    return std::string(word);
}

} // namespace

CommandStatus SC(const char* path)
{
    if (!path)
        return withError(EINVAL, kInvalidFileName);
    if (const CommandStatus status = requireQuietSystem(); status != kSuccess)
        return status;
    if (!hasUsableLength(path))
        return withError(EINVAL, kInvalidFileName);
    // The file is opened before prepareToLoad, so that a name that cannot be opened does not cost
    // the system a change to service mode.
    const File file = File::forReading(path);
    if (!file)
        return withError(ENOENT, kFileOpenError);
    if (!prepareToLoad())
        return kNoStateWord;

    // A configuration without its passwords would admit nobody.
    const CtrlCBlocked uninterrupted;
    // The path is compared in upper case, so .shx and .SHX both choose the S-record loader. Any
    // other name is read as a binary image.
    const CommandStatus status =
        upperCase(path).ends_with(kRecordsExtension) ? loadRecordFile(path) : loadBinaryFile(file, path);
    // These two statuses come from before the image is installed, so the present password table
    // still fits. The other failures go on, since some of them come after the configuration was
    // replaced.
    if (status == kNoHeader || status == kWrongHeader)
        return status;
    const bool rebuilt = J685_Create_Password_Table() == 0;
    J685_korvaUserMnmt(korvaChannelName(), korvaUserName());
    // Without users the built-in ones are in force, as they should be.
    if (status == kSuccess && !rebuilt && configurationHasUsers())
        return fail(kPasswordsNotRebuilt, "ERROR: The password table could not be rebuilt");
    return status;
}

// Dumps the configuration by way of a temporary file, so that a file already at the path is not
// overwritten piece by piece.
int DC(const char* path)
{
    // The size is asked for only when the user flag is set. Otherwise it counts as 0 and the dump
    // is refused.
    const std::uint32_t size = cfg_TestUserflag() ? cfg_GetConfigSize() : 0;
    if (size == 0) {
        os::puts("ERROR: No configuration is loaded - nothing dumped");
        return withError(ENXIO, -1);
    }
    // A null path becomes an empty name, which the length check then refuses with EINVAL.
    const std::string_view name = path ? path : "";
    if (!hasUsableLength(name))
        return withError(EINVAL, -1);
    // Only these two spellings pass: x.bin and x.BIN do, x.Bin does not.
    if (!(name.ends_with(".bin") || name.ends_with(".BIN"))) {
        os::printf("ERROR: A configuration dump is written only to a file name ending '.bin' or '.BIN', not '%s'\n",
                   path ? path : "");
        return withError(EINVAL, -1);
    }

    const CtrlCBlocked uninterrupted;
    const std::string temporary = temporaryFor(path);
    File file = File::forWriting(temporary.c_str());
    if (!file) {
        os::printf("ERROR: Could not create '%s'\n", path);
        return withError(ENOENT, -1);
    }
    os::printf("Writing 0x%08x bytes from 0x%08x to file %s\n", size, kConfigBase, path);
    const bool written = file.write({fromAddress<const std::uint8_t>(kConfigBase), size});
    // The close comes first in the condition so that it also happens after a failed write. The
    // temporary takes the final name only when both succeeded.
    if (file.close() && written && promoteTemporary(path))
        return 0;
    discardFile(temporary);
    return -1;
}

CommandStatus scCommandFunc(Arguments arguments)
{
    if (arguments.size() > 2)
        return kCommandError;
    // The command's own name is the first argument, so a size of 2 means that a path was given.
    // Without one, device.shx in the customer's location is loaded.
    const std::string path = arguments.size() == 2 ? withoutQuotes(arguments[1]) : customerPath(kConfigurationFile);
    // Asking here gives a missing file its own message and status, where SC would return only its
    // open error.
    return fileExists(path.c_str()) ? SC(path.c_str()) : reportMissing(path);
}

CommandStatus dcCommandFunc(Arguments arguments)
{
    if (arguments.size() > 2)
        return kCommandError;
    // The file may take the name of one that firmware work is about to program.
    const FirmwareWork work;
    // The FirmwareWork constructor has already printed why it refused, so the status is enough.
    if (!work.admitted())
        return kFirmwareBusy;
    return DC(arguments.size() == 2 ? arguments[1] : kDefaultDump) == 0 ? kSuccess : kCommandError;
}

CommandStatus ccCommandFunc(Arguments arguments)
{
    if (arguments.size() > 1)
        return kCommandError;
    const std::string source = joinPath(aeRamVolumeName, kConfigurationFile);
    const std::string target = customerPath(kConfigurationFile);
    if (!fileExists(source.c_str()))
        return reportMissing(source);

    const CtrlCBlocked uninterrupted;
    // The source was checked above, so a failure here is reported as one of copying and not as a
    // missing file.
    if (!copyAtomically(source, target))
        return fail(kNotCopied, "ERROR: Error occurred copying '%s' to '%s'", source.c_str(), target.c_str());
    return kSuccess;
}

} // namespace korva
