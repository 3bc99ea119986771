#include "foundation/config/config_memory.h"
#include "foundation/config/system_pointers.h"
#include "foundation/executive/process.h"
#include "foundation/memory/heap.h"
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "monitor/commands/hex_line.h"
#include "monitor/commands/memory_commands.h"
#include "monitor/upcalls.h"
#include "os/memory.h"

#include <algorithm>
#include <cstring>

namespace korva {
namespace {

constexpr CommandStatus kEndBelowBegin = 522;
constexpr CommandStatus kInvalidCharacter = 533;
constexpr CommandStatus kTooManyCharacters = 534;

constexpr std::size_t kMaxDigits = 8;
constexpr std::uint32_t kItemsPerSpin = 20480;
constexpr std::uint32_t kItemsPerPause = 0x75000;
constexpr std::uint32_t kPauseTicks = 250;
constexpr std::uint32_t kCrcWithoutHeader = 0x46414242;

void fill(std::span<std::uint8_t> memory, std::span<const std::uint8_t> item)
{
    const CtrlCBlocked uninterrupted;
    std::uint32_t count = 0;
    for (; !memory.empty(); memory = memory.subspan(item.size())) {
        std::ranges::copy(item, memory.begin());
        if (++count % kItemsPerSpin == 0)
            J685_Propeller();
        if (count == kItemsPerPause) {
            pause_p(kPauseTicks);
            count = 0;
        }
    }
}

CommandStatus fillRange(Arguments words, std::uint32_t itemSize)
{
    constexpr std::array kLabels = {"begin address", "ending address", "fill value"};
    std::array<std::uint32_t, kLabels.size()> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (const CommandStatus status = J685_ParseValue(kLabels[i], words[i], &numbers[i]); status != kSuccess)
            return status;

    const auto [begin, end, value] = numbers;
    if (end < begin)
        return fail(kEndBelowBegin, "ERROR: Ending address ($%08x) is less than begin address ($%08x)", end, begin);
    const std::uint32_t length = (end - begin) / itemSize * itemSize;
    std::uint8_t* memory = os::writableMemory(begin, length);
    if (!memory && length > 0)
        return refuseAddress(begin, length);

    const be32 item = value;
    fill({memory, length}, recordBytes(item).last(itemSize));
    return kSuccess;
}

} // namespace

CommandStatus refuseAddress(std::uint32_t start, std::uint32_t length)
{
    // The value stays that of a numeric input error, without that text under a refusal that says more.
    constexpr CommandStatus kNoMemoryThere = kOutcomeBit | (kNumericInputError & ~kErrorTextBit);
    printLine("ERROR: Cannot access memory at $%08x - $%08x", start, start + length - 1);
    return kNoMemoryThere;
}

CommandStatus J685_ParseValue(const char* label, const char* text, std::uint32_t* value)
{
    *value = UINT32_MAX;
    const char* rest = nullptr;
    const auto number = leadingHex(text, &rest);
    if (!number)
        return kNumericInputError;
    if (*rest != '\0')
        return fail(kInvalidCharacter, "Invalid character in %s:'%s'", label, text);
    const std::string_view prefix = upperCase(text).starts_with("0X") ? "0X" : "";
    if (std::strlen(text) > prefix.size() + kMaxDigits)
        return fail(kTooManyCharacters, "Too many characters in %s:'%s'", label, text);
    *value = *number;
    return kSuccess;
}

CommandStatus J685_Fill(Arguments arguments)
{
    if (arguments.size() != 4 && arguments.size() != 5)
        return kCommandError;
    const int letter = arguments.size() == 5 ? switchLetter(arguments[1]) : 'B';
    if (letter == 0)
        return kCommandError;
    if (letter != 'B' && letter != 'W' && letter != 'L')
        return kInvalidSwitch;
    return fillRange(arguments.last(3), dumpFormat(letter)->itemSize);
}

CommandStatus J685_Check_Sum(Arguments arguments)
{
    if (arguments.size() > 2)
        return kCommandError;
    if (arguments.size() == 2 && !isSwitch(arguments[1], 'N'))
        return kInvalidSwitch;

    const auto* header = configRecord<nvhead>(systemPointer(kSysNvramBase));
    const std::uint32_t computed = header ? expectedHeaderCrc(*header) : 0;
    const std::uint32_t stored = header ? header->end.header_crc.value() : kCrcWithoutHeader;
    printLine("Checksum is %X and should be %X: %s", computed, stored, computed == stored ? "OK" : "Error");
    return kSuccess;
}

void* J685_Memcpy(void* destination, const void* source, std::uint32_t length)
{
    return std::memmove(destination, source, length);
}

} // namespace korva
