#include "platform/host/serial/wiring.h"

#include "platform/host/board/settings.h"
#include "platform/host/serial/expansion_card.h"
#include "platform/host/serial/fitted_ports.h"
#include "platform/host/serial/host_line.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace host {
namespace {

namespace fs = std::filesystem;

/// What must be undone, in a form that a signal handler can use.
struct HostChanges {
    pid_t owner = 0;
    std::optional<termios> terminal;
    std::vector<std::string> links;
};
HostChanges& changes = *new HostChanges;

std::vector<std::unique_ptr<HostLine>>& lines = *new std::vector<std::unique_ptr<HostLine>>;

void undoChanges()
{
    if (changes.owner != getpid())
        return;
    changes.owner = 0;
    restoreHostTerminal();
    for (const std::string& link : changes.links)
        unlink(link.c_str());
}

void undoAndDie(int signal)
{
    undoChanges();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void undoChangesAtTheEnd()
{
    changes.owner = getpid();
    std::atexit(undoChanges);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE}) {
        struct sigaction present {};
        if (sigaction(signal, nullptr, &present) == 0 && present.sa_handler == SIG_DFL)
            std::signal(signal, undoAndDie);
    }
}

void makeHostTerminalRaw()
{
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0)
        return;
    changes.terminal = settings;
    cfmakeraw(&settings);
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}

int createPseudoTerminal(const fs::path& link)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot create a pseudo terminal for " + link.string());
    resetPseudoTerminal(master);
    fs::create_symlink(ptsname(master), link);
    changes.links.push_back(fs::absolute(link));
    return master;
}

} // namespace

SerialWiring::SerialWiring()
{
    loadExpansionFpga();
    undoChangesAtTheEnd();
    // A console whose reader has gone is one that nobody looks at.
    std::signal(SIGPIPE, SIG_IGN);

    const fs::path directory = boardDirectory() / "dev";
    fs::create_directories(directory);
    for (int port = 1; port < os::kSerialPorts; ++port) {
        // A board that was killed has left links to what may be somebody else's terminals by now.
        const fs::path link = directory / portName(port);
        fs::remove(link);
        if (portFitted(port) && !plugFitted(port))
            masters_[port] = createPseudoTerminal(link);
    }
    makeHostTerminalRaw();
}

SerialWiring::~SerialWiring()
{
    undoChanges();
    for (const auto& [port, master] : masters_)
        ::close(master);
}

void restoreHostTerminal()
{
    if (changes.terminal)
        tcsetattr(STDIN_FILENO, TCSANOW, &*changes.terminal);
}

void attachSerialPorts(const SerialWiring& wiring, ConsoleOptions options)
{
    const auto attach = [](int port, std::unique_ptr<HostLine> line) {
        serialPort(port).attach(lines.emplace_back(std::move(line)).get());
    };
    attach(0, makeConsoleLine(serialPort(0), std::move(options)));
    for (const auto& [port, master] : wiring.masters())
        attach(port, makePseudoTerminalLine(serialPort(port), master));
}

void drainSerialPorts()
{
    for (const auto& line : lines)
        line->drain();
}

} // namespace host
