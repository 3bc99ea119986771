/// The bodies of "fs" and "sfd", and what they share. Tasks that they stop stay stopped until the next boot.
#pragma once

#include "foundation/system/command_status.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korva {

// The operations of `FS`.
constexpr int kFsShow = 1;
constexpr int kFsFormat = 2; ///< /tffs0 becomes HRFS.
constexpr int kFsRevert = 3; ///< /tffs0 becomes DOS.
constexpr int kFsMoveCustomerFiles = 4;
constexpr int kFsCreateUserVolume = 5;

// Its options: one for formatting, and two for reverting.
constexpr int kFsWithoutErasing = 0x01;
constexpr int kFsKeepCustomerFiles = 0x02;
constexpr int kFsWithoutAsking = 0x10;

constexpr CommandStatus kJournalNotCreated = 520;
constexpr CommandStatus kVolumeWorkFailed = 521;
constexpr CommandStatus kFirmwareOnUserVolume = 527;

CommandStatus FS(int operation, int options);
/// Returns only after a failure.
CommandStatus SFD(int userOnly, int reformatTffs0, int skipSizeCheck);

void displayVolumeFormats();
/// The name of the volume's file system, empty when it has none. Nothing, after an error line, when it does not answer.
std::optional<std::string_view> examineVolume(const char* volume);

/// The check of the boot ROM, the session and the applications that both handlers make.
CommandStatus requireVolumeAccess();
/// True, after an error line, when wiping /user would leave nothing to boot.
[[nodiscard]] bool refusedForFirmwareOnUser();
/// Deletes the tasks, warning of each that will not go, and ends the line that announced it.
void deleteTasks(std::span<const char* const> names);
/// Runs a list of journal operations. After a failure the journal stays if firmware is waiting on /user, for the next
/// start to bring it back.
CommandStatus runJournal(const std::string& operations);

inline constexpr char kOperationAborted[] = "Abort: Operation stopped\n\n";

} // namespace korva
