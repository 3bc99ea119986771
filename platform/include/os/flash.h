/// The f2x flash library, and the sockets through which TrueFFS reaches it.
///
/// Erasing sets every bit, programming only clears bits. Flash is read through `readableMemory`.
#pragma once

#include "os/kernel.h"

#include <cstdint>

namespace os {

// The library's statuses beside `kOk`.
constexpr int kF2xInvalidGroup = 1;
constexpr int kF2xOutOfRange = 2;
/// What was programmed did not read back, since the place had not been erased.
constexpr int kF2xVerifyFailed = 3;
/// The chip reported a failure.
constexpr int kF2xDeviceError = 4;

/// A stretch of one flash device.
struct F2xRegion;
/// What is erased and programmed as one. Groups and regions last until the controller restarts.
struct F2xGroup {
    F2xRegion* firstRegion;
};

/// The boot ROM's part of the boot flash, without the boot monitor and its baud table.
extern F2xGroup* const sysBootromGid;
/// The part of the main flash that carries /tffs0, without the recovery image.
extern F2xGroup* const sysFlashGid;
/// The flash that carries /user.
extern F2xGroup* const sysFlashGid1;

/// Widths and sizes in bytes.
struct F2xGeometry {
    std::uint32_t regionWidth;
    std::uint32_t regionSize;
    std::uint32_t chipWidth;
    std::uint32_t chipBlockSize;
    std::uint32_t writeWidth;
    std::uint32_t type;
};

/// Describes another stretch of the device on which `neighbour` lies. Null when it is not on that device.
F2xRegion* f2xRegionCreate(const F2xRegion* neighbour, std::uint32_t base, const F2xGeometry& geometry);
F2xGroup* f2xGroupCreate(F2xRegion* region);
/// The address of a byte of the group.
std::uint32_t f2xGroupMap(const F2xGroup* group, std::uint32_t offset);
/// Erasing the group of a volume destroys the volume.
int f2xGroupErase(const F2xGroup* group);
int f2xGroupSet(const F2xGroup* group, std::uint32_t offset, const void* data, std::uint32_t length);

enum class F2xEraseEvent { started, blockErased, finished };
using F2xEraseCallback = void (*)(F2xEraseEvent event, std::uint32_t offset, std::uint32_t blockSize,
                                  std::uint32_t regionSize);
/// Told of an erasure's progress, in the erasing task, unless null.
extern F2xEraseCallback f2xRegionEraseCallBack;

// TrueFFS

constexpr int kMaxTffsDrives = 5;
constexpr int flOK = 0;

struct FLSocket {
    const F2xGroup* serialNo; ///< Where the technology driver finds its flash.
    struct {
        std::uint32_t baseAddress; ///< In pages of 4 KiB.
    } window;
    bool (*cardDetected)(FLSocket* socket);
    void (*VccOn)(FLSocket* socket);
    void (*VccOff)(FLSocket* socket);
    int (*VppOn)(FLSocket* socket);
    void (*VppOff)(FLSocket* socket);
    int (*initSocket)(FLSocket* socket);
    void (*setWindow)(FLSocket* socket);
    void (*setMappingContext)(FLSocket* socket, unsigned page);
    bool (*getAndClearCardChangeIndicator)(FLSocket* socket);
    bool (*writeProtected)(FLSocket* socket);
};

/// How many sockets are registered; whoever fills in the next one counts it.
extern int noOfDrives;
/// Null beyond `kMaxTffsDrives`.
FLSocket* flSocketOf(int drive);

// The technology driver and the translation layer. They return `flOK` or the flash layer's error.
int f2xFlashMtdIdentify(FLSocket* socket);
int mountFTL(int drive);
int formatFTL(int drive);

} // namespace os
