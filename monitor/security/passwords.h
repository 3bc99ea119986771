/// The password file and its twin in configuration memory. See docs/formats/passwords.md.
///
/// The `AE_` routines are the installer's: they report on the console where the others use the kernel error log.
/// Nothing here locks. Results are 0 or -1 unless said otherwise.
#pragma once

namespace korva {

/// The name of both the file and the table.
inline constexpr char kPasswordStore[] = "Q935SHAD";

/// Changes the password in the file and in the table, or in neither. Returns a command status.
int J685_Passwd(const char* name, const char* password);

// The results of `J685_Password_Verify`.
constexpr int kNoPasswordFile = 1;
constexpr int kPasswordWrong = 2;
constexpr int kPasswordMatches = 4;

int J685_Password_Verify(const char* name, const char* password);
int AE_Password_Verify(const char* name, const char* password);

/// Stores 44 and 12 characters, without terminators.
int J685_Password_Get(const char* name, char* hashText, char* saltText);
int AE_Password_Get(const char* name, char* hashText, char* saltText);

/// Writes the file from the table.
int J685_Password_File_Restore();
/// Writes "/ram/Q935SHAD", from where the installer moves it to its volume.
int AE_Password_File_Restore();

/// Restores the file from the table; without that table, rebuilds both.
int J685_SynchPasswordFileAndTable();
int AE_SynchPasswordFileAndTable();

/// Enters the file's users into the network stack's store. 0 when there was at least one.
int J685_Add_Password_File_Users();
int AE_Add_Password_File_Users();

} // namespace korva
