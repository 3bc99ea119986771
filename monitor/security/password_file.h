/// Reading and writing the password file, for the other files of this folder.
#pragma once

#include "monitor/security/password_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace korva {

/// How the monitor's routines and the installer's twins differ.
struct Reporter {
    const char* prefix;
    bool onConsole; ///< Or else in the kernel error log.

    /// Reports the prefix and the text, and returns -1.
    [[gnu::format(printf, 2, 3)]] int fail(const char* format, ...) const;
    void say(const std::string& text) const;
};
constexpr Reporter kMonitorReporter{"J685_", false};
constexpr Reporter kInstallerReporter{"AE_", true};

/// Under the customer-file location.
std::string passwordFilePath();

/// Whether there is a file that is long enough for one line.
bool password_file_exists(const std::string& path);

/// The file's text as it is.
std::optional<std::string> readPasswordFile(const std::string& path);
/// The file's text. A file that is too short for one line is first made anew, from the table or else with
/// `resetPassword` for every user. A missing file stays missing.
std::optional<std::string> password_file_open(const std::string& path);

/// Writes the file from the table, whole or not at all. 0 or -1.
int restorePasswordFile(const Reporter& reporter, const std::string& path);

/// Enters the line's user into the network stack's store. 0 or -1.
int registerPasswordLine(const Reporter& reporter, const PasswordLine& line);

} // namespace korva
