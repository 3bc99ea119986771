#include "foundation/system/requests.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/config/system_pointers.h"
#include "foundation/executive/events.h"
#include "foundation/executive/partition.h"
#include "foundation/executive/suspension.h"
#include "foundation/support/text.h"
#include "foundation/system/error_log.h"
#include "foundation/upcalls.h"
#include "os/io.h"
#include "os/memory.h"

namespace korva {
namespace {

struct RegisterBit {
    std::uint32_t address;
    std::uint8_t mask;
};
constexpr RegisterBit kSwitchEnable{0xF8000676, 0x40};
constexpr RegisterBit kSwitchPull{0xF8000678, 0x02};
constexpr RegisterBit kSwitchStatus{0xF800067C, 0x80};
constexpr int kSwitchPulseTicks = 100;

constexpr std::string_view kPanicMark = "PANI";

void setBit(RegisterBit bit, bool on)
{
    if (std::uint8_t* byte = os::writableMemory(bit.address, 1))
        *byte = on ? *byte | bit.mask : *byte & ~bit.mask;
}

bool logRequest(const char* kind, p2vName application, std::uint32_t code, const char* ending = "")
{
    return _kernel_error_log_fmt("%s request, Part:%02X, ApplID:%-9s Code:%04X%s", kind, partitionIdWord(),
                                 nameText(application).c_str(), code, ending) == 0;
}

bool tellRoot(std::uint32_t event)
{
    Pid root{};
    return ident_p("ROOT", &root) == p2vStatus::ok && signal_v(root, event) == p2vStatus::ok;
}

int disable(const char* kind, p2vName application, std::uint32_t code)
{
    systemState() |= kStateDisabled;
    if (!logRequest(kind, application, code))
        return 1;
    tellRoot(kFailureRequestEvent);
    while (suspend_p(Pid::none) == p2vStatus::ok) {
    }
    return 1;
}

/// Never the caller, which has a restart to finish.
void deleteOtherTask(const char* name)
{
    if (const os::TaskId task = os::taskNameToId(name); task != os::TaskId::none && task != os::taskIdSelf())
        os::taskDelete(task);
}

} // namespace

int system_active(p2vName application, std::uint32_t code)
{
    logRequest("ACTIVE", application, code);
    return tellRoot(kActiveRequestEvent) ? 0 : 1;
}

int system_service(p2vName application, std::uint32_t code)
{
    const bool told = tellRoot(kServiceRequestEvent);
    logRequest("SERVICE", application, code);
    return told ? 0 : 1;
}

int system_fail(p2vName application, std::uint32_t code)
{
    return disable("FAIL", application, code);
}

int system_panic(p2vName application, std::uint32_t code)
{
    return disable("PANIC", application, code);
}

int system_service_panic(p2vName application, std::uint32_t code)
{
    kprintf(">>>>>>>>>> system_service_panic(ID:$%08x, Code:$%04x) <<<<<<<<<<\n", application.word(), code);
    const std::uint32_t header = systemPointer(partitionIdWord() == 0 ? kSysNvramBase : kSysGlobalMemoryBase);
    if (HeaderStart* marked = configRecord<HeaderStart>(header))
        setPaddedText(marked->userflag, kPanicMark);
    return system_panic(application, code);
}

void system_reset(p2vName application, std::uint32_t code)
{
    logRequest("RESET ", application, code);
    stopApplicationsAndReboot();
}

void stopApplicationsAndReboot()
{
    deleteOtherTask("Q917");
    p2vProcNonProtectedSuspend();
    deleteOtherTask("ROOT");
    os::close(os::consoleFd());
    os::reboot();
}

void system_standby(p2vName application, std::uint32_t code)
{
    logRequest("STANDBY", application, code, "\n\r");
    deleteOtherTask("Q917");
    os::reboot();
}

int switch_read()
{
    const std::uint8_t* status = os::readableMemory(kSwitchStatus.address, 1);
    return status && (*status & kSwitchStatus.mask) ? 0 : -1;
}

int switch_pull()
{
    setBit(kSwitchEnable, true);
    setBit(kSwitchPull, true);
    os::taskDelay(kSwitchPulseTicks);
    setBit(kSwitchPull, false);
    setBit(kSwitchEnable, false);
    return switch_read();
}

} // namespace korva
