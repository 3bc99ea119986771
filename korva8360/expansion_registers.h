/// Traced access to the expansion card's registers.
///
/// The tag names the calling place. From `kPrintedTag` on, the access is also printed, with the tag less that.
#pragma once

#include "os/bus.h"

#include <array>
#include <cstdint>

namespace korva {

constexpr int kPrintedTag = 10000;

enum class AccessKind : std::uint32_t { read, writeAndReadBack, write };

struct RegisterAccess {
    std::uint32_t timeStamp;
    int tag;
    std::uint32_t address;
    std::uint32_t written;
    std::uint32_t read;
    AccessKind kind;
};

// For an engineer in the kernel's shell. Accesses are recorded while the switch is not 0, until the trace is full;
// setting the count to 0 starts a new one.
extern int serexp_tracing;
extern std::uint8_t serexp_traceCount;
extern std::array<RegisterAccess, 255> serexp_trace;

std::uint32_t serexp_rd_reg_f(int tag, os::VxbHandle handle, std::uint32_t address);
/// Reads the register back unless `readBacks` is 0: once, or for a printed access that often. Returns what it read.
std::uint32_t serexp_wr_reg_f(int tag, os::VxbHandle handle, std::uint32_t address, std::uint32_t value, int readBacks);
/// Returns the value before the change.
std::uint32_t serexp_rmw_reg_f(int tag, os::VxbHandle handle, std::uint32_t address, std::uint32_t bits,
                               std::uint32_t mask);

/// Needs no allocation, and so serves at interrupt level too.
using RegisterName = std::array<char, 32>;
RegisterName decodeRegName(std::uint32_t address);

} // namespace korva
