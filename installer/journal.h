/// The recovery journal: a list of volume operations, written down before it runs, so that the next start can finish
/// it after a power cut. Every operation may be repeated from its beginning. See docs/formats/journal.md.
///
/// The routines return 0 or -1. One task at a time. The `ae` names are the installer's.
#pragma once

namespace korva {

inline constexpr char korvaChangeLogFileName[] = "/user/ChangeLog.txt";

/// Begins a journal for a list such as "2=USER;4=TFFS0,HRFS;2=TFFS0;". After a failure there is nothing to execute.
int korvaChangeLogFile_Create(const char* operationList);
int korvaChangeLogFile_Delete();
int korvaChangeLogFile_Start(int step);
int korvaChangeLogFile_End(int step);
int changeLogFile_Append(int step, const char* status);

/// Runs the list. It stops with -1 at a step that fails or cannot be recorded; the caller should then keep the
/// journal, since the firmware may be waiting on /user. A reboot step does not return.
int korvaExecuteJournal();
int korvaExecuteJournalOps(int firstStep);

/// Finishes an interrupted journal, and then deletes it.
int korvaPowerFailRecovery();

int aeChangeLogFile_Create(const char* operationList);
int aeChangeLogFile_Delete();
int aeChangeLogFile_Start(int step);
int aeChangeLogFile_End(int step);
int aeExecuteJournal();
int aeExecuteJournalOps(int firstStep);
int aePowerFailRecovery();

/// What the kernel calls before the module's entry: verifies /user, and runs the recovery if that succeeded.
extern "C" int korvaTestUserVolume();
int aeTestUserVolume();

} // namespace korva
