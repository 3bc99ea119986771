/// The flash devices. With "flash.erase_fails" or "flash.program_fails" set, their chips report failures.
#pragma once

#include <cstdint>
#include <span>

namespace host {

constexpr std::uint32_t kBootFlashStart = 0xFF800000;
constexpr std::uint32_t kBootMonitorStart = 0xFFF00000;
constexpr std::uint32_t kBaudTableStart = 0xFFFE0000;
constexpr std::uint32_t kRecoveryFlashStart = 0xCF000000;

/// Maps their files, and puts them into the address space.
void powerOnFlash();

/// The bytes from an address to the end of its device's file, for whoever has a flash programmer. Empty elsewhere.
std::span<std::uint8_t> flashFrom(std::uint32_t address);

} // namespace host
