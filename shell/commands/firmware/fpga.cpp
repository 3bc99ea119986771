/// "cg" programs the expansion card's FPGA from a file of its own.
#include "foundation/support/cleanup.h"
#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "korva8360/expansion_fpga.h"
#include "monitor/transfer/unzip.h"
#include "shell/arguments.h"
#include "shell/commands/firmware/bodies.h"
#include "shell/commands/firmware/firmware_work.h"
#include "shell/commands/handlers.h"
#include "shell/session.h"

#include <cstring>

namespace korva {
namespace {

constexpr CommandStatus kNoSuchFile = 514;
constexpr CommandStatus kNameTooShort = 514;
constexpr CommandStatus kNameTooLong = 515;
constexpr CommandStatus kDeclined = 518;

constexpr char kDefaultDirectory[] = "/ram/";
constexpr char kDefaultName[] = "fpga.xsvf";
constexpr int kShortestPath = 5;
constexpr int kLongestPath = 40;

CommandStatus askAndProgram(const char* path)
{
    if (!korva_ask("Do you wish to program the PMC FPGA?", 'y', "Stop: Operation canceled\n\n"))
        return kDeclined;
    const CtrlCBlocked uninterrupted;
    return korva_programPmcFpga(path);
}

} // namespace

CommandStatus CG(const char* path, int verbose)
{
    const int length = path ? static_cast<int>(std::strlen(path)) : 0;
    if (length < kShortestPath)
        return fail(kNameTooShort, "ERROR: Invalid file name ('%s') ", path ? path : "<null>");
    if (length > kLongestPath)
        return fail(kNameTooLong, "ERROR: File name ('%s') is too long:%d max:%d", path, length, kLongestPath);

    const FirmwareWork work;
    if (!work.admitted())
        return kFirmwareBusy;
    const char* expanded = nullptr;
    const CommandStatus status = J685_UnZip(path, verbose != 0, &expanded);
    if (status == kInvalidFileName)
        return askAndProgram(path);
    if (status != kSuccess)
        return status;
    const Cleanup removal([expanded] { discardFile(expanded); });
    return askAndProgram(expanded);
}

CommandStatus cgCommandFunc(Arguments arguments)
{
    if (arguments.size() > 2)
        return kCommandError;
    const std::string path = arguments.size() == 2 ? arguments[1] : joinPath(kDefaultDirectory, kDefaultName);
    if (testForTTY() != 0)
        return fail(kAccessDenied,
                    "ERROR: Not a serial port. Connect your terminal emulator to a serial console port.");
    if (!fileExists(path.c_str()))
        return fail(kNoSuchFile, "ERROR: \"%s\" doesn't exist. Transfer FPGA file to '%s' and name it '%s'.",
                    path.c_str(), kDefaultDirectory, kDefaultName);
    if (const CommandStatus status = requireQuietSystem(); status != kSuccess)
        return status;
    return CG(path.c_str(), 0);
}

} // namespace korva
