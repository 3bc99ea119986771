/// vxBus: the board's devices, the methods of their drivers, and their registers.
#pragma once

#include "os/kernel.h"

#include <cstdint>

namespace os {

/// Stands for a method of any type. Whoever asks for a method knows its real type.
using VxbHandler = void (*)();

template <typename Method>
VxbHandler asHandler(Method* method)
{
    return reinterpret_cast<VxbHandler>(method);
}

struct VxbDeviceMethod {
    const char* devMethodId; ///< The method's description. Null ends a table.
    VxbHandler handler;
};

struct VxbDevice {
    VxbDevice* next;
    const char* driverName;
    void* pDrvCtrl; ///< The driver's own record.
    const VxbDeviceMethod* methods;
};

struct VxbLock {
    SemId mutex; ///< Created by the first taker.
};

struct VxbBus {
    VxbBus* next;
    VxbDevice* instances;
    VxbLock* lock; ///< Guards `instances`.
};

/// The processor-local bus, which heads the chain of buses, and the lock of that chain.
extern VxbBus* pPlbBus;
extern VxbLock vxbBusListLock;

int vxbLockTake(VxbLock* lock);
int vxbLockGive(VxbLock* lock);

/// Calls the routine for every device of every bus.
void vxbDevIterate(void (*visit)(VxbDevice* device, void* argument), void* argument);
/// Null when the driver has no method of that description.
VxbHandler vxbDevMethodGet(const VxbDevice* device, const char* methodId);
/// The method that every driver has, an `int(VxbDevice*)`.
inline constexpr char vxbVersionMajor_desc[] = "Major version";

/// Says how a device's registers are reached.
enum class VxbHandle : std::uint32_t { none = 0 };
/// Where no register answers, reading gives all ones and writing does nothing.
std::uint32_t vxbRead32(VxbHandle handle, std::uint32_t address);
void vxbWrite32(VxbHandle handle, std::uint32_t address, std::uint32_t value);
/// A counter of microseconds; wraps.
std::uint32_t vxbTimestampLock();

// Work that an interrupt routine hands to a task.

struct IsrDeferJob {
    Routine routine;
    void* argument;
};
enum class IsrDeferQueueId : std::uint32_t { none = 0 };

int isrDeferLibInit(int mode);
IsrDeferQueueId isrDeferQueueGet(VxbDevice* device, int interrupt, int cpu, int mode);
void isrDeferJobAdd(IsrDeferQueueId queue, const IsrDeferJob* job);

// The expansion card's driver.

constexpr const char* kExpansionDriverName = "serexp_pmcsio";

constexpr int kSerexpChannels = 28;
/// Channels are fitted in groups.
constexpr int kSerexpGroupSize = 7;

// The registers, as offsets from a channel's `registerBase`, and their bits.
constexpr std::uint32_t kSerexpBaseRegister = 0;
constexpr std::uint32_t kSerexpEnable = 0x1000;
constexpr std::uint32_t kSerexpStatusRegister = 4;
constexpr std::uint32_t kSerexpFirstGroupPresent = 0x01000000; ///< The other three groups follow upward.

/// The card's `pDrvCtrl` points at the first of these.
struct SerexpChannel {
    std::uint32_t registerBase;
    VxbHandle handle;
    int ttyUnit;
    int number;
    SerexpChannel* next;
};

/// Makes a channel a terminal device. Fails when a device of that name exists.
int ttyDevCreate(const char* name, SerexpChannel* channel, int readBufferSize, int writeBufferSize);

} // namespace os
