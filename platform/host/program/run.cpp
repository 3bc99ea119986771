#include "platform/host/program/run.h"

#include "os/memory.h"
#include "platform/host/board/fpga.h"
#include "platform/host/board/hardware.h"
#include "platform/host/board/settings.h"
#include "platform/host/board/watchdog.h"
#include "platform/host/kernel/address_space.h"
#include "platform/host/kernel/scheduler.h"
#include "platform/host/program/boot.h"
#include "platform/host/serial/wiring.h"
#include "platform/host/storage/power.h"
#include "platform/host/storage/state_file.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace host {
namespace {

namespace fs = std::filesystem;

// How the controller's process asks for the next one.
constexpr int kExitReset = 100;
constexpr int kExitWatchdogReset = 101;

/// The battery-backed memory's descriptor, whose lock says that the directory is in use.
int claimDirectory(const fs::path& directory)
{
    if (!fs::is_directory(directory))
        throw std::runtime_error(directory.string() + ": no such directory");
    const fs::path nvram = directory / kNvramFile;
    const int fd = open(nvram.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || fs::file_size(nvram) != os::kNvramSize)
        throw std::runtime_error(directory.string() + " is not a board's directory: make one with 'korva-board init'");
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        throw std::runtime_error(directory.string() + " is in use by another board");
    return fd;
}

/// These are read while the module runs, when it is too late to refuse a value.
void checkFaultSettings()
{
    for (const std::string volume : {"tffs0", "user", "ram"}) {
        for (const char* key : {".capacity", ".full_from", ".media_size"})
            numberSetting(volume + key, 0);
        flagSetting(volume + ".format_fails", false);
    }
    for (const char* name : {"flash.erase_fails", "flash.program_fails", "eeprom.read_fails", "eeprom.write_fails"})
        flagSetting(name, false);
    expansionCardGroups();
}

void runController(const RunOptions& options, const SerialWiring& wiring, int nvramFd, bool afterWatchdogReset)
{
    startKernel(options.fast ? Pace::fast : Pace::wallClock);
    if (!mapNvram(nvramFd))
        throw std::runtime_error(std::string("cannot map ") + kNvramFile);
    powerOnHardware(afterWatchdogReset);
    powerOnRealTimeClock();
    installSerialPorts();
    attachSerialPorts(wiring, {.pressCtrlE = options.shell || options.applications,
                               .fast = options.fast,
                               .powerOff = [] { powerDown(kExitPoweredOff); }});

    onReboot([] { powerDown(kExitReset); });
    onWatchdogReset([] { powerDown(kExitWatchdogReset); });
    onPowerCut([] { powerDown(kPowerCutExitCode); });
    startBoot(options);
    runKernel();
    powerDown(kExitFault);
}

/// Runs one start of the controller, and returns how it ended.
int superviseController(const std::function<void()>& controller)
{
    const pid_t supply = getpid();
    const pid_t child = fork();
    if (child < 0)
        throw std::system_error(errno, std::generic_category(), "cannot start the controller");
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        try {
            if (getppid() == supply)
                controller();
        } catch (const std::exception& error) {
            complain(error.what());
        }
        _exit(kExitBadRequest);
    }

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    complain(std::string("the controller has crashed: ") + strsignal(WTERMSIG(status)));
    return kExitFault;
}

} // namespace

int runBoard(const RunOptions& options)
{
    const int nvramFd = claimDirectory(options.directory);
    useBoardDirectory(options.directory);
    checkFaultSettings();
    cutPowerAt(options.cutPowerAt);
    const SerialWiring wiring;

    int end = kExitReset;
    while (end == kExitReset || end == kExitWatchdogReset)
        end = superviseController([&] { runController(options, wiring, nvramFd, end == kExitWatchdogReset); });
    if (end == kPowerCutExitCode)
        complain("the power was cut during change " + std::to_string(changesSoFar()));
    return end;
}

void powerDown(int exitCode)
{
    saveRealTimeClock();
    drainSerialPorts();
    _exit(exitCode);
}

void complain(const std::string& text)
{
    // The terminal may be raw.
    std::fprintf(stderr, "korva-board: %s%s", text.c_str(), isatty(STDERR_FILENO) != 0 ? "\r\n" : "\n");
}

} // namespace host
