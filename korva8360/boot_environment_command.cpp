// The routines with which an engineer reaches the boot monitor's environment from the kernel's C shell.
#include "foundation/memory/heap.h"
#include "foundation/support/text.h"
#include "foundation/system/command_status.h"
#include "korva8360/boot_environment.h"
#include "os/eeprom.h"
#include "os/io.h"

#include <algorithm>

namespace korva {
namespace {

constexpr CommandStatus kNotWritten = 523;
constexpr CommandStatus kUnknownLetter = 543;
constexpr CommandStatus kNotRead = 563;

constexpr int kMaxListedEntries = 99;
constexpr std::size_t kMaxListedLength = 64;

[[nodiscard]] bool readFromBlockStart(std::span<std::uint8_t> buffer)
{
    os::qfxEepromInit();
    const int status = os::qfxEepromRead(kBraxEnvUnit, kBraxEnvOffset, buffer.size(), buffer.data());
    if (status != os::kOk)
        os::printf("ERROR: Error reading EEPROM:%d (%s)\n", status, os::strerror(os::errnoGet()));
    return status == os::kOk;
}

void printCrc(const char* label, const be32& crc)
{
    const auto bytes = recordBytes(crc);
    os::printf("%s$%02x%02x %02x%02x\n", label, bytes[0], bytes[1], bytes[2], bytes[3]);
}

[[nodiscard]] bool showStoredCrc(const char* label)
{
    be32 crc = 0;
    if (!readFromBlockStart(recordBytes(crc)))
        return false;
    printCrc(label, crc);
    return true;
}

CommandStatus writeZeroCrc()
{
    for (std::uint32_t index = 0; index < sizeof(BraxEnvBlock::crc); ++index) {
        if (writeBraxEnvByte(index, 0) != os::kOk) {
            os::printf("ERROR: Error (%s) writing byte #%u ($%02x)\n", os::strerror(os::errnoGet()), index, 0);
            return kNotWritten;
        }
    }
    return kSuccess;
}

} // namespace

int listBraxEnv()
{
    const auto block = makeOnHeap<BraxEnvBlock>();
    if (!block)
        return kNoFreeMemory;
    if (!readFromBlockStart(recordBytes(*block)))
        return kNotRead;

    printCrc("CRC:", block->crc);
    std::span<const char> rest = block->entries;
    for (int count = 1; count <= kMaxListedEntries; ++count) {
        const std::string_view entry = fieldText(rest);
        if (entry.empty())
            break;
        os::printf("%2d) %.*s\n", count, static_cast<int>(std::min(entry.size(), kMaxListedLength)), entry.data());
        rest = rest.subspan(std::min(entry.size() + 1, rest.size()));
    }
    return kSuccess;
}

int setBraxEnv(const char* name, const char* value)
{
    if (qfxUpdateBRAXEnvVar(name, value) != os::kOk) {
        os::printf("ERROR: Error updating '%s' with '%s'\n", name ? name : "", value ? value : "");
        return kNotWritten;
    }
    listBraxEnv();
    return kSuccess;
}

int zeroBraxCrc()
{
    if (!showStoredCrc("CRC(before):"))
        return kNotRead;
    const CommandStatus status = writeZeroCrc();
    return showStoredCrc("CRC(after): ") ? status : kNotRead;
}

int BRAX(int letter, const char* name, const char* value)
{
    switch (letter) {
    case 'l':
        return listBraxEnv();
    case 'p':
        return setBraxEnv(name, value);
    case 'z':
        return zeroBraxCrc();
    default:
        return kUnknownLetter;
    }
}

} // namespace korva
