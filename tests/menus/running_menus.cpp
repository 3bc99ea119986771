/*
 * Brings up a complete system for the menu tests and offers the steps they share: logging in by
 * line or by SSH, and reading the logs. start() builds the configuration from the ports, the extra
 * tables and the user, then starts the shell, WIN and finally the menus. It copies the user and
 * the additional state as they are at that moment, so a test must change them beforehand. The
 * login helpers build on one another, from wake() through attempt() to logIn().
 */
#include "tests/menus/running_menus.h"

#include "foundation/config/partitions.h"
#include "foundation/database/records.h"
#include "foundation/database/tables.h"
#include "foundation/executive/partition.h"
#include "foundation/memory/heap.h"
#include "foundation/serial/sio.h"
#include "monitor/security/passwords.h"
#include "monitor/security/ssh.h"
#include "tests/support/process.h"
#include "tests/support/shell.h"
#include "win/win.h"

namespace korva::test {

// The short limits are what tests count on: four failures lock a port for 120 seconds, and the
// three entries for events appear in a message of the start.
menus::vr_port_record portRecord(int port, std::string_view taskName, bool modem)
{
    menus::vr_port_record record{.port = static_cast<std::uint16_t>(port),
                                 .enabled = 1,
                                 .baudRate = 9600,
                                 .modem = modem,
                                 .loginSeconds = 60,
                                 .lockOutSeconds = 120,
                                 .loginAttempts = 4,
                                 .soeEntries = 3,
                                 .cosEntries = 3};
    setText(record.taskName, taskName);
    return record;
}

RunningMenus::RunningMenus()
{
    // An application of -1 stands for every application, which gives the user all rights.
    user.permissions[0].application = -1;
    user.flags.autoLogout = 100;
}

void RunningMenus::start(const std::vector<menus::vr_port_record>& ports, std::vector<make_config::Table> tables,
                         std::string_view description)
{
    tables.push_back(tableOf("Q935_CFG", ports));
    tables.push_back(tableOf(kUserTable, std::vector{user}));
    loadConfiguration(description, tables);
    // The ports have to be fitted before sio_init() looks for them, and the state bits must be set
    // before WIN starts.
    fitMainBoardPorts();
    sio_init();
    startShell();
    systemState() |= kStateActive | moreState;
    J685_SynchPasswordFileAndTable();
    J685_Add_Password_File_Users();
    // WIN runs once in each partition; a node count of 0 still gives one, numbered 0.
    for (int partition = 0; partition < std::max(cfg_NodeCount, 1); ++partition)
        runProcess(
            "STRT", 200, [] { SpawnAndActivate(&WIN); }, partition);
    SpawnAndActivate(&q935_SPAWN);
    // Lets the started processes settle, so that a test finds the login windows and the first
    // modem commands ready.
    os::taskDelay(10'000);
}

void RunningMenus::wake(Peer& terminal)
{
    terminal.type("\r");
    terminal.expect("ENTER USER NAME:");
}

void RunningMenus::attempt(Peer& terminal, const std::string& password)
{
    // Name and password are typed ahead in one go. The function returns at the question for the
    // password, so the caller has to wait for the outcome.
    terminal.type("ann\r" + password + "\r");
    terminal.expect("ENTER PASSWORD:");
}

void RunningMenus::logIn(Peer& terminal)
{
    wake(terminal);
    attempt(terminal);
    terminal.expect(kMainMenuShown);
}

void RunningMenus::logInRemotely(Peer& terminal)
{
    // The session runs in its own process and may outlast this call, so it gets a heap copy of the
    // user, which release() gives away. The descriptor belongs to the peer, which must live as
    // long as the session.
    startProcess("SSHD", 100, [fd = terminal.fd(), login = makeOnHeap<UserRecord>(user).release()] {
        korvaSSHStart(
            fd, [](void*) {}, nullptr, login);
    });
    terminal.type("\r");
    terminal.expect("Press any key to continue:");
    terminal.type(" ");
    terminal.expect(kMainMenuShown);
}

std::vector<std::string> RunningMenus::logLines()
{
    std::vector<std::string> lines;
    // The number of lines read so far is the index of the next one, and the first result other
    // than 0 ends the list.
    for (char line[74]; vr_read_logger(static_cast<int>(lines.size()), sizeof line, line, 1000) == 0;)
        lines.emplace_back(line);
    return lines;
}

bool RunningMenus::loggedIn()
{
    TID* table = nullptr;
    find_table("VRLGIDLG", &table);
    LoginRing& log = *locateRecord<LoginRing>(table);
    // Looks at the newest login alone, and an empty log means that nobody is logged in. The table
    // exists only after start().
    return log.size() > 0 && log[log.size() - 1].loggedOut == 0;
}

} // namespace korva::test
