/// A board for a unit test: empty volumes, erased flash and a zeroed EEPROM in a temporary directory.
///
/// Faults are settings (see docs/board.md), which act at once: `host::overrideSetting("user.capacity", "100")`.
#pragma once

#include "platform/host/board/settings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace korva::test {

enum class RunEnd { finished, rebooted, powerCut };

/// One for each test, made before anything reaches for a file.
class Board {
public:
    /// /tffs0 is dosFs, /user HRFS, and both are mounted.
    Board();
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    /// Runs the steps in a copy of this process, whose power fails during its Nth change (0: never), and then powers
    /// on again: what the steps did to the volumes, flash, EEPROM and battery-backed memory stays, /ram is empty, and
    /// the module's state is as before the call. So do the module's work only inside such runs.
    static RunEnd run(const std::function<void()>& steps, std::uint32_t cutPowerAt = 0);

    /// A copy of both flash volumes with their formats, to come back to in a sweep.
    void saveVolumes(const std::string& label) const;
    void restoreVolumes(const std::string& label) const;

private:
    std::filesystem::path directory_;
};

// These take paths of the controller, go behind its back, and count as no change.

/// The host's file behind the path. The volumes look at their files afresh, since the caller may change them.
std::filesystem::path hostPath(std::string_view path);
/// Creates the directories that lead there.
void putFile(std::string_view path, std::string_view content);
/// Nothing when there is no such file.
std::optional<std::string> fileContent(std::string_view path);
/// The content of every file below a directory, by its path from there.
std::map<std::string, std::string> filesBelow(std::string_view path);

/// As a flash programmer does: without erasing first.
void putFlash(std::uint32_t address, std::string_view bytes);
std::string flashContent(std::uint32_t address, std::size_t length);
void setBootromVersion(std::string_view version);
void setBspRevision(std::string_view revision);

} // namespace korva::test
