/// Counts the changes to what outlasts a power cut (volumes, flash, EEPROM), and cuts the power during one of them.
///
/// The count is shared with child processes, so it runs on through a reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace host {

constexpr int kPowerCutExitCode = 75;

/// Starts counting afresh. The power fails during that change, counted from 1; never for 0.
void cutPowerAt(std::uint32_t change);
std::uint32_t changesSoFar();
/// Runs when the power fails, before the process exits with `kPowerCutExitCode`.
void onPowerCut(std::function<void()> lastWords);

/// Makes a change of that many bytes: `apply` is told how many to store, which is half of them when the power fails.
void changeBytes(std::size_t length, const std::function<void(std::size_t length)>& apply);
/// Call before a change that happens whole or not at all. It does not return when the power fails.
void beginAtomicChange();

} // namespace host
