/// The boot monitor's environment: "name=value" strings in a block of the EEPROM. Nothing here takes a lock.
#pragma once

#include "foundation/support/big_endian.h"
#include "os/bus.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace korva {

struct BraxEnvBlock {
    be32 crc;                       ///< Of `entries`.
    std::array<char, 2044> entries; ///< Each ends with a NUL, the list with an empty one; zeros follow.
};
static_assert(sizeof(BraxEnvBlock) == 2048);

constexpr int kBraxEnvUnit = 0;
constexpr std::uint32_t kBraxEnvOffset = 256;

struct BraxAssignment {
    const char* name;
    const char* value;
};

/// Sets a variable, or with a null or empty value deletes it. Returns 0; -1 for a bad name, an unreadable EEPROM or
/// lack of room, and then nothing was written; or the status of the write that failed.
int qfxUpdateBRAXEnvVar(const char* name, const char* value);

/// The standard CRC-32. Pass 0, or an earlier result to continue it.
std::uint32_t qfx_crc32(std::uint32_t crc, const void* data, std::size_t length);

/// Lifts the EEPROM driver's write protection, and proves that the environment can be written. Returns 0 or -1.
int updateEepromConfig();
int serialEepromDevUpdate(os::VxbDevice* device, int argument);

/// Writes one byte of the block, and waits until the part can take the next. Returns the write's status.
int writeBraxEnvByte(std::uint32_t offset, std::uint8_t value);

// For the kernel's C shell. These return a command status.

/// l: list the environment; p: set `name` to `value`; z: zero the checksum.
int BRAX(int letter, const char* name, const char* value);
int listBraxEnv();
int setBraxEnv(const char* name, const char* value);
int zeroBraxCrc();

} // namespace korva
