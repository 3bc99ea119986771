/// What the bodies of the maintenance commands share: texts, settings, and the lines they print and read.
#pragma once

#include "foundation/support/big_endian.h"
#include "foundation/system/command_status.h"
#include "foundation/upcalls.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace korva {

/// The application number in the names of the monitor's worker processes, and their stack word.
constexpr int kMonitorApplication = 685;
constexpr std::uint32_t kWorkerStacks = 0x02000A00;

enum class AccessLevel { readOnly, maintenance, readWrite };

/// By level.
extern const std::array<const char*, 3> J685_Access;
/// By the low byte of a status.
extern const std::array<const char*, 26> J685_Errors;
/// The tasks that the factory default stops.
extern const std::array<const char*, 4> J685_deleteTaskNames;

/// What outlives a session. The access level and the auto-logout time are each session's own: "monitor/upcalls.h".
struct MonitorGlobals {
    const char* consolePort;
    char dumpFormat;           ///< The switch letter of the last memory dump.
    std::uint32_t dumpAddress; ///< Where a dump without an address goes on; 0 when there was none.
    unsigned spinnerIndex;
};
extern MonitorGlobals J685_Globals;
extern MonitorGlobals* const J685_pGlobals;

struct MonitorInput {
    std::int32_t receiverFlags; ///< The file receiver's.
    int fd;                     ///< Where the bodies read their input.
};
extern MonitorInput J685_Input_Buffer;

// These return the number of characters written, or -1. When the terminal of a shell's own task is gone they end the
// session instead, and do not return.

/// The text and a line feed, after a pause that spares a slow terminal.
int J685_Print(std::string_view text);
int J685_Echo(std::string_view text);
/// `J685_Print` of a formatted text.
[[gnu::format(printf, 1, 2)]] int printLine(const char* format, ...);
/// Prints a line that says why a command fails, and gives the status back.
[[gnu::format(printf, 2, 3)]] CommandStatus fail(CommandStatus status, const char* format, ...);

/// Reads once. Returns the length of the line, which is then terminated, or else the result of the read.
int J685_Readline(char* buffer, int size);
/// Shows the next position of the spinner. Returns 0.
int J685_Propeller();

/// The upper-case character behind a leading "/", else `kNotASwitch`.
int J685_Get_Switch(const char* argument);

constexpr std::uint32_t kParmAcceptSwitch = 0x01;
/// Turns the argument to upper case. 1 and its letter when it is a switch and the flags accept one, else 0.
int J685_Get_Cmdline_Parm(char* argument, std::uint32_t flags, std::int32_t* result);

// For application modules.

CommandStatus J685_Cmd_Not_Found();
/// Services 6 and 7 print the text, with and without a line feed. There are no others.
CommandStatus J685_Monitor_Services(int service, const char* text);

} // namespace korva
