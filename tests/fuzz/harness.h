/// What the fuzz targets share: each input is handed to the module in a kernel task, on virtual time, on one board
/// (empty volumes, erased flash) that lives as long as the process. What the module prints is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace korva::fuzz {

/// Runs the steps in a fresh task and returns when they have. Should every task come to wait for ever instead, the
/// program stops with a listing of the tasks, so that libFuzzer keeps the input.
void runInTask(const std::function<void()>& steps);

inline std::string_view textOf(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

/// Ends the input's run where the task stands, as a reset ends the controller's: its stack is not unwound. For a
/// reboot callback.
[[noreturn]] void endInput();

/// Replaces a file on a volume of the controller, behind the module's back.
void putInput(std::string_view path, std::string_view content);

} // namespace korva::fuzz
