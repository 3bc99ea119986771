/// `korva-board run`. The program is the board's power supply: it keeps the directory and the ports, and runs each
/// start of the controller in a process of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace host {

struct RunOptions {
    std::filesystem::path directory;
    bool fast = false;
    std::uint32_t cutPowerAt = 0;
    bool shell = false;
    bool applications = false;
    std::vector<std::filesystem::path> modules;
};

// The program's exit codes, beside `kPowerCutExitCode`.
constexpr int kExitPoweredOff = 0;
constexpr int kExitNoFirmware = 1;
constexpr int kExitBadRequest = 2;
constexpr int kExitFault = 70;

/// Returns the exit code. Throws `std::runtime_error`.
int runBoard(const RunOptions& options);

/// Ends the controller's process, once the ports have sent what they hold.
[[noreturn]] void powerDown(int exitCode);
/// One line on the host's standard error.
void complain(const std::string& text);

} // namespace host
