/// Command lines typed into a real maintenance session:
///
///     EXPECT_EQ(runCommand("ac", AccessLevel::readOnly), (Reply{"Access level is Read Only.\n\n", 0}));
///     EXPECT_EQ(runCommand("commit", AccessLevel::maintenance, "no\n").value, 1);
///
/// The executive and the shell are started if need be. Load the configuration first.
#pragma once

#include "shell/session.h"
#include "tests/support/terminal.h"

#include <ostream>
#include <string>
#include <string_view>

namespace korva::test {

/// When the shell printed no value line.
constexpr int kNoValue = -1;

struct Reply {
    std::string output; ///< Without carriage returns, the echo, the value line and the prompt.
    int value;          ///< As shown: the low byte of the status.

    bool operator==(const Reply&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Reply& reply);

/// Registers the interpreters, as start-up does.
void startShell();

/// A session at its prompt, which ends with this object. One of each kind can exist at a time.
class ShellSession {
public:
    /// On a pseudo terminal, whatever its kind. The user is "tester".
    explicit ShellSession(AccessLevel level = AccessLevel::readWrite, SessionKind kind = SessionKind::console);
    /// A serial session on "/tyCo/N".
    ShellSession(AccessLevel level, int port);
    ~ShellSession();

    /// `input` is typed right behind the line, for the command to read.
    Reply run(std::string_view line, std::string_view input = "");
    /// The two halves of `run`, for a test that talks to the command in between.
    void start(std::string_view line);
    Reply finish();

    Peer& terminal() { return terminal_; }
    [[nodiscard]] os::ShellId id() const { return shell_; }
    [[nodiscard]] bool ended() const { return os::shellNameGet(shell_) == nullptr; }

private:
    void open(AccessLevel level, SessionKind kind, int channel);

    Peer terminal_;
    int fd_;
    os::ShellId shell_ = os::ShellId::none;
};

/// Runs one line in a console session of its own.
Reply runCommand(std::string_view line, AccessLevel level = AccessLevel::readWrite, std::string_view input = "");

} // namespace korva::test
