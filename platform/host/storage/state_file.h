/// Memory that outlasts the process. Both calls throw `std::system_error`, and what they map stays mapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace host {

constexpr const char* kNvramFile = "nvram.bin";

/// Zero-filled, and shared with child processes.
std::span<std::uint8_t> sharedMemory(std::size_t size);

/// A file of the board's directory. What it lacks of that size, or all when the board has no directory, is `blank`.
std::span<std::uint8_t> mapStateFile(const char* name, std::size_t size, std::uint8_t blank);

} // namespace host
