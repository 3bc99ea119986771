/// The board's state directory, and the settings that its board.ini holds.
///
/// A setting is named "section.key". Options of the command line are settings too, and hold over the file's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

/// Empty while the board has none, as in a unit test that asked for none.
const std::filesystem::path& boardDirectory();
/// Also reads the directory's board.ini. Throws `std::runtime_error` for a line that makes no sense.
void useBoardDirectory(const std::filesystem::path& directory);

std::optional<std::string> setting(std::string_view name);
/// "yes" or "no". These two throw `std::runtime_error` for a value of another kind.
bool flagSetting(std::string_view name, bool fallback);
/// Decimal, or hexadecimal behind "0x".
std::uint32_t numberSetting(std::string_view name, std::uint32_t fallback);

/// For this run only: the file stays as it is.
void overrideSetting(std::string_view name, std::string_view value);

/// Whether the expansion card is fitted ("pmc.fitted").
bool expansionCardFitted();
/// Bit g is set when the card's group g of seven channels is fitted ("pmc.groups").
std::uint32_t expansionCardGroups();

} // namespace host
