/// "el": the kernel error log, and the maintenance logger's table.
#include "foundation/database/table_data.h"
#include "foundation/database/tables.h"
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "monitor/commands/error_log_command.h"
#include "monitor/ring_header.h"
#include "monitor/upcalls.h"
#include "shell/commands/handlers.h"

#include <algorithm>

namespace korva {
namespace {

constexpr const char* kLoggerTable = "VRLOGGER";
constexpr std::size_t kFirstEntryOffset = 10;
constexpr int kEntrySize = 74;

void showVrLog()
{
    TID* tid = nullptr;
    if (find_table(kLoggerTable, &tid) != DB_OK) {
        os::printf("Logger table ('%s') not found\n", kLoggerTable);
        return;
    }
    const auto data = liveData(*tid);
    if (data.size() < kFirstEntryOffset) {
        os::printf("Could not get address of Logger table ('%s')\n", kLoggerTable);
        return;
    }

    const auto ring = *reinterpret_cast<const vr_ring_header*>(data.data());
    const auto entries = data.subspan(kFirstEntryOffset);
    const int capacity = std::min<int>(ring.capacity, entries.size() / kEntrySize);
    const int count = std::min<int>(ring.inUse, capacity);
    if (count <= 0)
        os::puts("No messages in the logger table");
    for (int i = 0; i < count; ++i) {
        const int slot = (std::max<int>(ring.oldest, 0) + i) % capacity;
        os::printf("%3d) %.*s\n", i + 1, kEntrySize, reinterpret_cast<const char*>(&entries[slot * kEntrySize]));
    }
}

CommandStatus EL(const char* option)
{
    const int letter = option ? switchLetter(option) : 'P';
    if (letter != 'P' && letter != 'R' && letter != 'F')
        return kInvalidSwitch;
    if (letter != 'P' && accessLevel() == AccessLevel::readOnly)
        return fail(kAccessDenied, "%s", J685_Errors[kInsufficientRights - kErrorTextBit]);

    const char normalised[] = {'/', static_cast<char>(letter), '\0'};
    const char* const arguments[] = {"el", normalised};
    return J685_Error_Log(arguments);
}

} // namespace

CommandStatus elCommandFunc(Arguments arguments)
{
    if (arguments.size() > 2)
        return kCommandError;
    const char* option = optionalArgument(arguments, 1);
    // The logger's listing takes its switch in lower case only.
    if (!option || std::string_view(option) != "/w")
        return EL(option);
    showVrLog();
    return kSuccess;
}

} // namespace korva
