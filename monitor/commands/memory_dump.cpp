#include "foundation/config/config_memory.h"
#include "foundation/executive/suspension.h"
#include "foundation/support/cleanup.h"
#include "foundation/support/file.h"
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "monitor/commands/hex_line.h"
#include "monitor/commands/memory_commands.h"
#include "monitor/configuration/config_image.h"
#include "monitor/security/dump_mask.h"
#include "monitor/upcalls.h"
#include "os/memory.h"

#include <algorithm>
#include <array>

namespace korva {
namespace {

constexpr std::uint32_t kDefaultLength = 128;
constexpr std::uint32_t kFloatAlignment = 4;
constexpr int kDrainTicks = 100;

/// The configuration tool reads up to the end of the first block header of the non-volatile heap.
constexpr std::uint32_t kReadBackExcess = 16;

struct Request {
    int letter = 'B';
    const char* start = nullptr;
    const char* end = nullptr;
};

/// The configuration tool checks a download with three dumps: the user flag, `nvram_free`, and all up to there.
enum class Handshake { idle, flagRead, sizeRead };
Handshake handshake = Handshake::idle;

bool completesHandshake(const Request& request)
{
    const Handshake before = std::exchange(handshake, Handshake::idle);
    if (!request.end)
        return false;

    const std::string_view start = request.start;
    const std::string_view end = request.end;
    if (before == Handshake::idle && start == "50010000" && end == "50010004")
        handshake = Handshake::flagRead;
    if (before == Handshake::flagRead && request.letter == 'L' && start == "50010030" && end == "50010034")
        handshake = Handshake::sizeRead;
    return before == Handshake::sizeRead && start == "50010000" &&
           leadingHex(request.end) == baseHeader().nvram_free + kReadBackExcess;
}

bool maySeeSecrets()
{
    return accessLevel() == AccessLevel::readWrite;
}

void showLine(const DumpFormat& format, std::uint32_t address, std::span<const std::uint8_t> memory,
              const DumpMask& mask)
{
    std::array<std::uint8_t, kBytesPerLine> line{};
    const std::span bytes(line.begin(), std::ranges::copy(memory, line.begin()).out);
    mask.apply(address, bytes);
    printLine("%08X %s", address, hexLine(format, bytes).c_str());
}

CommandStatus showRange(const DumpFormat& format, std::uint32_t address, std::uint32_t end, const DumpMask& mask)
{
    const CtrlCPolled polled;
    const AutoLogoutSuspended unhurried;

    for (std::uint32_t left = end > address ? (end - address) / format.itemSize * format.itemSize : 0; left > 0;) {
        if (ctrlCPressed()) {
            end = address;
            break;
        }
        const auto length = std::min<std::uint32_t>(left, kBytesPerLine);
        const std::uint8_t* memory = os::readableMemory(address, length);
        if (!memory)
            return refuseAddress(address, length);
        showLine(format, address, {memory, length}, mask);
        address += length;
        left -= length;
    }
    J685_Globals.dumpAddress = end;
    os::taskDelay(kDrainTicks);
    return kSuccess;
}

CommandStatus dump(const Request& request, const DumpMask& mask)
{
    const DumpFormat* format = dumpFormat(request.letter);
    if (!format)
        return kInvalidSwitch;
    J685_Globals.dumpFormat = format->letter;

    const auto start = request.start ? leadingHex(request.start) : J685_Globals.dumpAddress;
    if (!start)
        return kNumericInputError;
    if ((format->letter == 'F' || format->letter == 'D') && *start % kFloatAlignment != 0)
        return fail(kNumericInputError, "ERROR: 'F' and 'D' formats MUST start on a long word (32Bit) boundary");
    const auto end = request.end ? leadingHex(request.end) : *start + std::min(kDefaultLength, UINT32_MAX - *start);
    return end ? showRange(*format, *start, *end, mask) : kNumericInputError;
}

} // namespace

CommandStatus J685_Dump(Arguments arguments)
{
    Arguments words = arguments.subspan(1);
    if (words.size() > 3 || (words.empty() && J685_Globals.dumpAddress == 0))
        return fail(kCommandError, "ERROR: Dump start address not set");

    Request request;
    if (words.empty()) {
        if (J685_Globals.dumpFormat != 0)
            request.letter = static_cast<unsigned char>(J685_Globals.dumpFormat);
    } else if (const int letter = switchLetter(words[0]); letter != kNotASwitch) {
        request.letter = letter;
        words = words.subspan(1);
    }
    if (words.size() > 2)
        return kCommandError;
    request.start = optionalArgument(words, 0);
    request.end = optionalArgument(words, 1);

    if (completesHandshake(request) && fileExists(kDownloadFile))
        return dumpDownloadFile(request.start, request.end);
    return dump(request, maySeeSecrets() ? DumpMask::none() : DumpMask::ofMemory());
}

CommandStatus dumpDownloadFile(const char* start, const char* end)
{
    if (p2vProcNonProtectedSuspend_Check() != 0)
        return kSuspendFirst;

    const CtrlCBlocked uninterrupted;
    int commandSeen = 0;
    const auto image = readSRecordImage(kDownloadFile, kFirstReadBackCommand, &commandSeen);
    if (!image || !isLoadable(*image))
        return fail(kRecordError, "ERROR: '%s' is not a valid configuration", kDownloadFile);

    installImage(*image);
    CommandStatus status = kSuccess;
    {
        // Also after a hang-up, which ends the session in the middle of the dump.
        const Cleanup finishLoad([&] {
            if (J685_PostProcessConfig(0) != 0)
                status = kNvramInvalid;
        });
        status = dump({'B', start, end}, maySeeSecrets() ? DumpMask::none() : DumpMask::ofImage(image->bytes()));
    }
    return status;
}

} // namespace korva
