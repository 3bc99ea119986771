#include "installer/baud_sync.h"

#include "foundation/serial/sio.h"
#include "installer/release.h"
#include "korva8360/baud_table.h"
#include "monitor/upcalls.h"
#include "os/shell.h"
#include "os/tty.h"

namespace korva {
namespace {

constexpr int kTicksBeforeReboot = 500;
constexpr int kTicksToReadNotice = 3000;

/// The console of this release runs at 9600 baud, and that of the ones before it at 19200.
constexpr int kReleaseAt9600 = 133;

/// 0 for a release that has no rate of its own.
int fixedRateOf(int release)
{
    if (release > kReleaseAt9600)
        return 0;
    return release == kReleaseAt9600 ? 9600 : 19200;
}

int followConsole(int consoleRate, int monitorRate)
{
    os::printf("KORVA baud = %d bbaud = %d\n", consoleRate, monitorRate);
    if (const int status = aeSetBraxBaudRate(consoleRate); status != 0) {
        os::puts("ERROR: Error setting the baud rate.");
        return status;
    }
    os::puts("AE changed bbaud match terminal baud rate and autoboot!");
    os::taskDelay(kTicksBeforeReboot);
    os::reboot();
}

int changeConsole(int rate)
{
    if (const int status = aeSetBraxBaudRate(rate); status != 0) {
        os::puts("ERROR: Error setting the BRAX baudrate.");
        return status;
    }
    announceBaudChange(rate);
    os::reboot();
}

int setQuietly(int rate)
{
    const int status = aeSetBraxBaudRate(rate);
    if (status != 0)
        os::printf("ERROR: setting bbaud to %d\n", rate);
    return status;
}

int prepareForRelease(ReleaseChange change, int consoleRate)
{
    const int runningRate = fixedRateOf(change.running);
    const int targetRate = fixedRateOf(change.target);
    if (change.running >= kReleaseWithUserVolume)
        return targetRate != 0 && targetRate != consoleRate ? changeConsole(targetRate) : 0;
    if (runningRate == 0)
        return 0;
    if (change.target >= kReleaseWithUserVolume)
        return setQuietly(runningRate);
    return targetRate != 0 && targetRate != runningRate ? setQuietly(targetRate) : 0;
}

} // namespace

int syncBaudRate(int target, int running)
{
    int monitorRate = 0;
    aeGetBraxBaudRate(&monitorRate);
    int consoleRate = monitorRate;
    os::ioctl(aeGetFdFromShellData(), os::kSioBaudGet, &consoleRate);

    const int followed = consoleRate == monitorRate ? 0 : followConsole(consoleRate, monitorRate);
    const int prepared = prepareForRelease({running, target}, consoleRate);
    return prepared != 0 ? prepared : followed;
}

void announceBaudChange(int rate)
{
    os::printf("\nConsole baud rate will change to %i baud after reboot.\n", rate);
    os::puts("Please adjust your terminal baud rate accordingly.");
    os::taskDelay(kTicksToReadNotice);
}

int getFixedBraxBaudRate(const char* version)
{
    constexpr std::pair<std::string_view, int> kFixedRates[] = {
        {"1.0.624-2209", 19200},
        {"1.0.630-2238", 19200},
        {"1.0.630-2238-009600", 9600},
    };
    for (const auto& [fixedVersion, rate] : kFixedRates) {
        if (fixedVersion == version)
            return rate;
    }
    return 0;
}

int aeGetFdFromShellData()
{
    const int channel = os::shellDataGet(os::shellFromTaskGet(os::taskIdSelf()), "CHNL_ID").value_or(kConsoleChannel);
    return channel == kConsoleChannel ? os::consoleFd() : getSioFd(channel);
}

} // namespace korva
