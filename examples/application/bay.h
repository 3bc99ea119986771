/// A made-up feeder bay: the points of examples/config/points.cfg, and how they behave.
#pragma once

#include "win/win.h"

#include <cstdint>

namespace sample {

/// The first owner in the configuration, so its points are numbered from 0.
constexpr unsigned kDcaIndex = 0;

/// Each digital output moves the digital input of the same number, each analog output the analog input.
enum DigitalInput : std::uint32_t { kBreaker, kDisconnector, kFan, kLamp, kDoor, kHeartbeat, kDigitalInputs };
enum Counter : std::uint32_t { kOperations, kEnergy, kCounters };
enum AnalogInput : std::uint32_t { kVoltage, kTapPosition, kOilTemperature, kCurrent, kAnalogInputs };
enum Device : std::uint32_t { kRelay, kMeter, kDevices };
enum GenericPoint : std::uint32_t { kBayName, kTripCurrent, kFrequency };
constexpr std::uint32_t kDigitalOutputs = 4;
constexpr std::uint32_t kAnalogOutputs = 2;

/// Defines the points, gives them their first values and announces them. False when WIN has no such points.
[[nodiscard]] bool bringUp(korva::win_handle& handle);
/// What happens by itself, once a second: the heartbeat, the energy, the current and the relay's transactions.
void advance(korva::win_handle& handle, std::uint32_t seconds);

/// Tells the handlers with and without time stamps. For a counter the value is what to add.
void reportChange(korva::win_handle& handle, korva::win::Type type, std::uint32_t point, std::int32_t value);

/// Carries out a command that was read from the handle. False when it is to be refused.
[[nodiscard]] bool carryOut(korva::win_handle& handle, korva::win_code code, void* data);

} // namespace sample
