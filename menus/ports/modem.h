/// A modem on a serial port: its commands, its answers and its carrier.
#pragma once

#include "menus/ports/line.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korva::menus {

// The events with which the carrier is reported.
constexpr std::uint32_t kCarrierEvent = 0x40;
constexpr std::uint32_t kNoCarrierEvent = 0x80;

void q935_dcd_callout(int lineState, std::uint32_t process);
/// On a modem port, has the carrier reported to the calling process.
void watchCarrier(const Line& line, void (*callout)(int lineState, std::uint32_t process) = q935_dcd_callout);
/// Both events, as far as they are pending for the caller.
std::uint32_t takeCarrierEvents();

/// The silence that a modem wants around "+++", and the time it takes for a command.
constexpr std::uint32_t kModemPauseTicks = 1500;
constexpr std::uint32_t kModemShortPauseTicks = 1000;

struct ModemStep {
    std::string command;
    std::uint32_t pause = kModemPauseTicks; ///< After the command.
};

/// Whether the configuration has commands, for any port, in place of the built-in ones.
bool modemCommandsConfigured();
/// What is sent to a port's modem on an occasion.
std::vector<ModemStep> modemScript(const vr_port_record& record, ModemOccasion occasion);
void runModemScript(const Line& line, ModemOccasion occasion);

/// Sets a serial port's speed and initialises its modem. Suspends the caller when the port cannot be opened.
void init_com_port(const vr_port_record& record);

/// Drops a window's input until the line is quiet.
void q935_flush(vr_wcb* window);

enum class ModemAnswer : int { none = -1, ok = 0, connect = 1, ring = 2, noCarrier = 3 };
/// The first answer, in words or as a digit, that arrives in the window's input within the time.
ModemAnswer q935_modem_strings(vr_wcb* window, std::uint32_t milliseconds);

} // namespace korva::menus
