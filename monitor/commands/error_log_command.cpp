#include "monitor/commands/error_log_command.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/config/system_pointers.h"
#include "foundation/memory/allocators.h"
#include "foundation/system/command_switches.h"
#include "foundation/system/error_log.h"
#include "foundation/system/link_stubs.h"
#include "foundation/system/user_info.h"
#include "monitor/upcalls.h"

#include <set>
#include <vector>

namespace korva {
namespace {

constexpr int kLogClearedAction = 1;

struct StateRow {
    const char* label;
    std::uint32_t bit;
};

constexpr StateRow kStateRows[] = {
    {"    Redundant CCU    ", kStateRedundant},
    {"    Standby CCU      ", kStateStandby},
    {"    Active CCU       ", kStateActive},
    {"    Service Mode     ", kStateServiceMode},
    {"    Sys Service Mode ", kStateSystemServiceMode},
    {"    Disabled         ", kStateDisabled},
};

using Records = std::vector<kernel_error_rec*>;

/// Up to the first link that leaves configuration memory or leads back.
Records reachableRecords()
{
    std::uint32_t head = 0;
    if (g_sysptr(kSysErrorLog, &head) != 0)
        J685_Print("NO ERRORS in LOG!");

    Records records;
    std::set<const kernel_error_rec*> seen;
    for (auto* record = configRecord<kernel_error_rec>(head); record && seen.insert(record).second;
         record = configRecord<kernel_error_rec>(record->next.address()))
        records.push_back(record);
    return records;
}

void print(const Records& records)
{
    for (const kernel_error_rec* record : records)
        J685_Print(fieldText(record->text));
    for (const StateRow& row : kStateRows)
        printLine("%s%s", row.label, systemState() & row.bit ? "YES" : "NO");
}

void clear(const Records& records)
{
    s_sysptr(kSysErrorLog, 0);
    // A damaged link can lead into a table: only what the heap knows as a block is wiped.
    for (kernel_error_rec* record : records)
        if (nvgrab(record) == 0 && nvfree(record) == 0)
            *record = {};
    systemState() &= ~kStateDisabled;

    const win_userinfo user = loggedUserInfo(korvaUserName(), korvaChannelName());
    syslog_logVelmorisAction(korvaChannelName(), &user, kLogClearedAction);
}

void repair(const Records& records)
{
    if (records.empty() || !records.back()->next)
        return;
    records.back()->next = nullptr;
    J685_Print("Error log repaired - allocated NVRAM memory may have been lost");
}

} // namespace

CommandStatus J685_Error_Log(Arguments arguments)
{
    const char* option = optionalArgument(arguments, 1);
    const int letter = option ? switchLetter(option) : kNotASwitch;
    if (letter == 'P') {
        print(reachableRecords());
        return kSuccess;
    }
    if (letter != 'R' && letter != 'F')
        return kInvalidSwitch;

    // An entry added meanwhile would hang on a record that is about to go.
    const PreemptionOff undisturbed;
    (letter == 'R' ? clear : repair)(reachableRecords());
    return kSuccess;
}

} // namespace korva
