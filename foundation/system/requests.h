/// How an application reports its state to the process "ROOT". Each request leaves a line in the kernel error log.
#pragma once

#include "foundation/executive/names.h"

#include <cstdint>

namespace korva {

// The events that ROOT gets.
constexpr std::uint32_t kServiceRequestEvent = 0x200;
constexpr std::uint32_t kFailureRequestEvent = 0x400;
constexpr std::uint32_t kActiveRequestEvent = 0x800;

/// 0 when ROOT was told, else 1.
int system_active(p2vName application, std::uint32_t code);
int system_service(p2vName application, std::uint32_t code);

/// These mark the system disabled and suspend the caller for good. They do return, with 1, when the line cannot be
/// logged, as in service mode.
int system_fail(p2vName application, std::uint32_t code);
int system_panic(p2vName application, std::uint32_t code);
/// Also spoils the configuration's "USED" mark, so that the controller does not start from it again.
int system_service_panic(p2vName application, std::uint32_t code);

/// Both restart the controller.
[[noreturn]] void system_reset(p2vName application, std::uint32_t code);
[[noreturn]] void system_standby(p2vName application, std::uint32_t code);
/// The same without a line in the log.
[[noreturn]] void stopApplicationsAndReboot();

/// The board switch: 0 when it is set, else -1.
int switch_read();
/// Pulses the switch, then reads it.
int switch_pull();

} // namespace korva
