/// The menus with WIN and the shell, on virtual time.
#pragma once

#include "menus/menus.h"
#include "menus/ports/configuration.h"
#include "tests/support/board.h"
#include "tests/support/terminal.h"
#include "tests/support/users.h"

#include <gmock/gmock.h>

#include <vector>

namespace korva::test {

/// At 9600 baud, with 60 seconds to log in, four attempts and a lock-out of 120 seconds.
menus::vr_port_record portRecord(int port, std::string_view taskName, bool modem = false);

inline const std::string kMainMenuShown = "APPLICATION MENUS";
inline const std::string kLoggedOff = "VELMORIS II logged off.";

class RunningMenus : public testing::Test {
protected:
    RunningMenus();

    /// With the one user below, and these tables beside the ports.
    void start(const std::vector<menus::vr_port_record>& ports, std::vector<make_config::Table> tables = {},
               std::string_view description = "");

    /// Up to the question for the name.
    static void wake(Peer& terminal);
    static void attempt(Peer& terminal, const std::string& password = kPassword);
    static void logIn(Peer& terminal);
    /// Announces an SSH session of the user, and goes on to the main menu.
    void logInRemotely(Peer& terminal);

    static std::vector<std::string> logLines();
    static bool loggedIn();

    static constexpr const char* kPassword = "pivrodax";
    Board board;
    /// Has every right, and is logged out after 100 seconds.
    UserRecord user = userNamed("ann");
    /// Added to the system's state before WIN starts.
    std::uint32_t moreState = 0;
};

} // namespace korva::test
