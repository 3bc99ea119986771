#include "monitor/commands/system_information.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/config/system_pointers.h"
#include "foundation/serial/port_table.h"
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "monitor/frame.h"
#include "os/fpga.h"
#include "os/io.h"
#include "os/memory.h"

namespace korva {
namespace {

constexpr std::size_t kLabelColumns = 40;

constexpr int kRamMegabytes = 1024;
constexpr int kNvramMegabytes = 16;
constexpr std::uint32_t kKilobyte = 1024;
constexpr std::uint32_t kMegabyte = kKilobyte * kKilobyte;

constexpr std::uint16_t kFastProcessor = 0x4000;
constexpr std::uint16_t kIrigBGood = 0x20;
constexpr std::uint32_t kBoardIdRegister = 0x700;
constexpr std::uint32_t kNvramRevisionRegister = 0x800;
constexpr std::uint8_t kKorvaBoardId = 0x20;
constexpr int kRevisionTextSize = 32;

std::string sizeText(std::uint32_t bytes)
{
    if (bytes < 100 * kKilobyte)
        return formatted("%4u Bytes", bytes);
    return bytes < 100 * kMegabyte ? formatted("%4uK Bytes", bytes / kKilobyte)
                                   : formatted("%4uM Bytes", bytes / kMegabyte);
}

void printMemory()
{
    korvaPrintLine("Physical RAM", "0x%08X Size: %dM Bytes", 0, kRamMegabytes);
    korvaPrintLine("Physical NVRAM", "0x%08X Size: %dM Bytes", os::kNvramStart, kNvramMegabytes);

    const std::uint32_t base = systemPointer(cfg_IsSingleNode ? kSysNvramBase : kSysGlobalMemoryBase);
    const auto* size =
        configRecord<be32>(systemPointer(cfg_IsSingleNode ? kSysNvramSizeAddress : kSysGlobalNvramSizeAddress));
    korvaPrintLine("NVRAM Region", "%s Size: %s", base != 0 ? formatted("0x%08x", base).c_str() : "N/A",
                   size ? sizeText(*size).c_str() : "N/A");
}

void printRegisters()
{
    std::uint16_t word = 0;
    if (os::qfxFpgaBoardConfigGet(&word) == os::kOk)
        korvaPrintLine("Processor clock", "%u MHz", word & kFastProcessor ? 667 : 400);
    if (os::qfxFpgaBoardStatusGet(&word) == os::kOk)
        korvaPrintLine("IRIG_B Status", "%s", word & kIrigBGood ? "OK" : "BAD");
    if (os::qfxFpgaRead(kBoardIdRegister, &word) == os::kOk) {
        const auto id = static_cast<std::uint8_t>(word);
        korvaPrintLine("Board ID", "%s", id == kKorvaBoardId ? "KORVA" : formatted("UNKNOWN:$%02x", id).c_str());
    }
    if (os::qfxFpgaVersionGet(&word) == os::kOk)
        korvaPrintLine("FPGA version", "%d.%02d", word / 0x100, word % 0x100);
    if (os::qfxFpgaRead(kNvramRevisionRegister, &word) == os::kOk)
        korvaPrintLine("NVRAM Rev", "%1d%1d", word / 0x10 % 0x10, word % 0x10);
}

} // namespace

void korvaPrintLine(const char* label, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const std::string value = vformatted(format, arguments);
    va_end(arguments);

    std::string dotted = label;
    dotted.resize(kLabelColumns, '.');
    os::printf("%s %s\n", dotted.c_str(), value.c_str());
}

void printPmcSioInfo()
{
    int major = 0;
    int minor = 0;
    char sioRevision[kRevisionTextSize] = {};
    char hdlcRevision[kRevisionTextSize] = {};
    if (sio_getPmcFpgaInfo(&major, &minor, sioRevision, kRevisionTextSize, hdlcRevision, kRevisionTextSize) != 0) {
        korvaPrintLine("PMC_FPGA: Version", "PMC Card Not Detected");
        return;
    }
    korvaPrintLine("PMC_FPGA: Version", "%d.%d", major, minor);
    korvaPrintLine("         SIO Driver Rev", "%.*s", kRevisionTextSize, sioRevision);
    korvaPrintLine("         HDLC Driver Rev", "%.*s", kRevisionTextSize, hdlcRevision);
}

CommandStatus J685_Display_Sysinfo(Arguments arguments)
{
    if (arguments.size() > 2)
        return kCommandError;
    const bool withSignature = arguments.size() == 2;
    if (withSignature && !isSwitch(arguments[1], 'F'))
        return kInvalidSwitch;

    J685_Print("\nKORVA Board Information\n=======================");
    printMemory();
    printRegisters();
    printPmcSioInfo();
    J685_Print("");
    print_config_signature(withSignature);
    J685_Print("");
    return kSuccess;
}

} // namespace korva
