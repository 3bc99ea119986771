#pragma once

#include <cstdint>

namespace korva {

/// Switches diagnostic lines on. Set it from the kernel's C interpreter.
extern std::uint32_t korvaDbg;

constexpr std::uint32_t kDebugRemoteTerminals = 0x02;
constexpr std::uint32_t kDebugExecutive = 0x10;

} // namespace korva
