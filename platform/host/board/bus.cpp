#include "platform/host/board/bus.h"

#include "platform/host/board/settings.h"
#include "platform/host/kernel/scheduler.h"

#include <array>
#include <string_view>

namespace host {
namespace {

constexpr std::uint32_t kCardRegisterBase = 0x880044B0;
constexpr os::VxbHandle kCardHandle{0x10};
constexpr int kFirstCardTty = 8;

os::VxbLock busLock;
os::VxbBus localBus{nullptr, nullptr, &busLock};

std::array<std::uint32_t, 32> cardRegisters;

std::uint32_t* cardRegister(os::VxbHandle handle, std::uint32_t address)
{
    const std::uint32_t index = (address - kCardRegisterBase) / sizeof(std::uint32_t);
    const bool answers = handle == kCardHandle && index < cardRegisters.size() && expansionCardFitted();
    return answers ? &cardRegisters[index] : nullptr;
}

} // namespace

void plugIn(os::VxbDevice& device)
{
    device.next = localBus.instances;
    localBus.instances = &device;
}

os::VxbDevice& powerOnExpansionCard()
{
    static std::array<os::SerexpChannel, os::kSerexpChannels> channels;
    static os::VxbDevice device{nullptr, os::kExpansionDriverName, channels.data(), nullptr};
    for (int number = 0; number < os::kSerexpChannels; ++number) {
        os::SerexpChannel* next = number + 1 < os::kSerexpChannels ? &channels[number + 1] : nullptr;
        channels[number] = {kCardRegisterBase, kCardHandle, kFirstCardTty + number, number, next};
    }
    return device;
}

} // namespace host

namespace os {

VxbBus* pPlbBus = &host::localBus;
VxbLock vxbBusListLock;

int vxbLockTake(VxbLock* lock)
{
    taskLock();
    if (lock->mutex == SemId::none)
        lock->mutex = semMCreate();
    taskUnlock();
    return semTake(lock->mutex, kWaitForever);
}

int vxbLockGive(VxbLock* lock)
{
    return semGive(lock->mutex);
}

void vxbDevIterate(void (*visit)(VxbDevice*, void*), void* argument)
{
    host::schedulingPoint();
    for (const VxbBus* bus = pPlbBus; bus; bus = bus->next) {
        for (VxbDevice* device = bus->instances; device; device = device->next)
            visit(device, argument);
    }
}

VxbHandler vxbDevMethodGet(const VxbDevice* device, const char* methodId)
{
    // The board and each module have their own copies of the descriptions, so addresses would not match.
    for (const VxbDeviceMethod* method = device->methods; method && method->devMethodId; ++method) {
        if (std::string_view(method->devMethodId) == methodId)
            return method->handler;
    }
    return nullptr;
}

std::uint32_t vxbRead32(VxbHandle handle, std::uint32_t address)
{
    host::schedulingPoint();
    const std::uint32_t* reg = host::cardRegister(handle, address);
    if (!reg)
        return UINT32_MAX;
    const bool isStatus = address == host::kCardRegisterBase + kSerexpStatusRegister;
    return isStatus ? host::expansionCardGroups() * kSerexpFirstGroupPresent : *reg;
}

void vxbWrite32(VxbHandle handle, std::uint32_t address, std::uint32_t value)
{
    host::schedulingPoint();
    if (std::uint32_t* reg = host::cardRegister(handle, address))
        *reg = value;
}

std::uint32_t vxbTimestampLock()
{
    return static_cast<std::uint32_t>(host::uptime().count());
}

// With one processor there is one queue of deferred work: the exception task's.

int isrDeferLibInit(int /*mode*/)
{
    return kOk;
}

IsrDeferQueueId isrDeferQueueGet(VxbDevice* /*device*/, int /*interrupt*/, int /*cpu*/, int /*mode*/)
{
    return IsrDeferQueueId{1};
}

void isrDeferJobAdd(IsrDeferQueueId /*queue*/, const IsrDeferJob* job)
{
    excJobAdd(job->routine, job->argument);
}

} // namespace os
