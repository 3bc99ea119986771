#include "korva8360/boot_environment.h"

#include "foundation/memory/heap.h"
#include "foundation/support/text.h"
#include "os/eeprom.h"
#include "os/io.h"
#include "os/symbols.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace korva {
namespace {

constexpr int kWriteCycleTicks = 3;
constexpr std::uint32_t kEepromBusAddress = 0x50;
/// The boot monitor wants these bytes at the end of the block left free.
constexpr std::size_t kReservedTail = 5;

using Entries = decltype(BraxEnvBlock::entries);

constexpr auto kCrcTable = [] {
    constexpr std::uint32_t kPolynomial = 0xEDB88320;
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t index = 0; index < table.size(); ++index) {
        std::uint32_t remainder = index;
        for (int bit = 0; bit < 8; ++bit)
            remainder = (remainder >> 1) ^ ((remainder & 1) != 0 ? kPolynomial : 0);
        table[index] = remainder;
    }
    return table;
}();

void removeVariable(Entries& entries, std::string_view name)
{
    for (std::span<char> rest = entries; !rest.empty();) {
        const std::string_view entry = fieldText(rest);
        const auto equals = entry.find('=');
        if (equals == std::string_view::npos)
            return;
        const std::size_t length = std::min(entry.size() + 1, rest.size());
        if (entry.substr(0, equals) == name) {
            const auto freed = std::ranges::copy(rest.subspan(length), rest.begin()).out;
            std::fill(freed, rest.end(), '\0');
            return;
        }
        rest = rest.subspan(length);
    }
}

[[nodiscard]] bool appendVariable(Entries& entries, const char* name, const char* value)
{
    // The entry brings its own terminator, and the empty entry that ends the list.
    constexpr std::string_view kListEnd("\0\0", 2);
    const std::string entry = formatted("%s=%s", name, value).append(kListEnd);

    const auto end = std::string_view(entries.data(), entries.size()).find(kListEnd);
    if (end == std::string_view::npos || end + entry.size() + kReservedTail >= entries.size())
        return false;
    std::ranges::copy(entry, entries.begin() + (entries.front() == '\0' ? 0 : end + 1));
    return true;
}

/// The part is slow and wears, so only what differs is written.
int writeDifferences(const BraxEnvBlock& stored, const BraxEnvBlock& wanted)
{
    const auto before = recordBytes(stored);
    const auto after = recordBytes(wanted);
    for (std::uint32_t offset = 0; offset < after.size(); ++offset) {
        if (before[offset] == after[offset])
            continue;
        if (const int status = writeBraxEnvByte(offset, after[offset]); status != os::kOk) {
            os::qfxEepromShow();
            return status;
        }
    }
    return os::kOk;
}

os::VxbDeviceMethod* findShowMethod()
{
    void* table = nullptr;
    os::errnoSet(0);
    if (os::symFind(os::kEepromMethodTable, &table) != os::kOk) {
        os::printf("UpdateEEPROM: ERROR: Symbol '%s' not found: err:%s\n", os::kEepromMethodTable,
                   os::strerror(os::errnoGet()));
        return nullptr;
    }
    if (!table) {
        os::printf("UpdateEEPROM: ERROR: Symbol '%s' value is not set (is NULL)\n", os::kEepromMethodTable);
        return nullptr;
    }
    os::VxbDeviceMethod* method = static_cast<os::VxbDeviceMethod*>(table) + os::kEepromShowMethod;
    if (!method->devMethodId) {
        os::printf("UpdateEEPROM: ERROR: MethodId is not set for index #%d\n", os::kEepromShowMethod);
        return nullptr;
    }
    return method;
}

} // namespace

std::uint32_t qfx_crc32(std::uint32_t crc, const void* data, std::size_t length)
{
    crc = ~crc;
    for (const std::uint8_t byte : std::span(static_cast<const std::uint8_t*>(data), length))
        crc = kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

int writeBraxEnvByte(std::uint32_t offset, std::uint8_t value)
{
    const int status = os::qfxEepromWrite(kBraxEnvUnit, kBraxEnvOffset + offset, sizeof value, &value);
    os::taskDelay(kWriteCycleTicks);
    return status;
}

int qfxUpdateBRAXEnvVar(const char* name, const char* value)
{
    if (!name || *name == '\0' || os::qfxEepromInit() != os::kOk)
        return os::kError;
    const auto stored = makeOnHeap<BraxEnvBlock>();
    const auto wanted = makeOnHeap<BraxEnvBlock>();
    if (!stored || !wanted || os::qfxEepromRead(kBraxEnvUnit, kBraxEnvOffset, sizeof *stored, stored.get()) != os::kOk)
        return os::kError;

    *wanted = *stored;
    removeVariable(wanted->entries, name);
    if (value && *value != '\0' && !appendVariable(wanted->entries, name, value))
        return os::kError;
    wanted->crc = qfx_crc32(0, wanted->entries.data(), wanted->entries.size());
    return writeDifferences(*stored, *wanted);
}

int serialEepromDevUpdate(os::VxbDevice* device, int /*argument*/)
{
    auto* control = static_cast<os::EepromControl*>(device->pDrvCtrl);
    if (control->busAddress == kEepromBusAddress)
        control->writeProtected = 0;
    return os::kOk;
}

int updateEepromConfig()
{
    os::VxbDeviceMethod* show = findShowMethod();
    if (!show)
        return os::kError;

    // The driver hands its devices to nothing but its own methods, so one of them is borrowed for a moment.
    const os::VxbHandler original = std::exchange(show->handler, os::asHandler(serialEepromDevUpdate));
    os::qfxEepromShow();
    show->handler = original;

    if (qfxUpdateBRAXEnvVar("TEST", "TEST value") != os::kOk) {
        os::puts("UpdateEEPROM: ERROR: Error occured writing to EEPROM");
        return os::kError;
    }
    qfxUpdateBRAXEnvVar("TEST", "");
    return os::kOk;
}

} // namespace korva
