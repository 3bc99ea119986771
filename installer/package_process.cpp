#include "installer/package_process.h"

#include "foundation/support/cleanup.h"
#include "foundation/support/revision.h"
#include "foundation/support/text.h"
#include "installer/firmware_files.h"
#include "installer/package.h"
#include "installer/release.h"
#include "korva8360/boot_environment.h"
#include "korva8360/expansion_card.h"
#include "os/board.h"
#include "os/io.h"

namespace korva {
namespace {

constexpr int kPriority = 90;
constexpr std::uint32_t kStackSize = 0x6000;
constexpr int kTicksPerPoll = 250;
constexpr int kMaxPolls = 7201;
constexpr int kTimeLimitMinutes = 30;

/// Static, since the process may outlast the wait for it.
struct PackageJob {
    char path[1024];
    int target;
    CommandStatus status;
    bool done;
    Pid process = Pid::none; ///< Once started.
    /// From the start until the process's own task ends, also by deletion. Its record may then be reused by another
    /// process, so the record's state says nothing.
    bool running = false;
} job;

bool startProcess()
{
    const StartBlock arguments = startBlock(toAddress(job.path), toAddress(&job.status));
    Pid pid = Pid::none;
    p2vStatus status = spawn_p("AEHT", 0, kPriority, stackWord(kStackSize, kStackSize), &arguments, &pid);
    if (status != p2vStatus::ok) {
        os::printf("ERROR: Error creating 'CH' Task: status:%d\n", static_cast<int>(status));
        return false;
    }
    // Being more urgent, it starts at once.
    job.process = pid;
    job.running = true;
    status = activate_p(pid, processHspFile_Task);
    if (status != p2vStatus::ok) {
        job.process = Pid::none;
        job.running = false;
        os::printf("ERROR: Error activating 'CH' Task: status:%d\n", static_cast<int>(status));
    }
    return status == p2vStatus::ok;
}

bool awaitProcess()
{
    for (int poll = 0; poll < kMaxPolls && !job.done; ++poll)
        os::taskDelay(kTicksPerPoll);
    if (!job.done) {
        os::printf("WARNING: HSP processing time limit exceeded: %dm\n", kTimeLimitMinutes);
        // It may yet program the boot flash, and restart the board when it is done.
        os::puts("WARNING: HSP processing goes on: DO NOT POWER OFF OR RESTART THE DEVICE until it has ended");
        os::puts("WARNING: Should it hang, 'boot' in the shell restarts the device once you confirm");
    } else if (job.status != kSuccess)
        os::printf("ERROR: Error occured processing HSP file (%s) status:$%02x\n", job.path, job.status);
    return job.done && job.status == kSuccess;
}

/// A kernel that does not know the expansion card leaves its FPGA to the next one.
PmcCallback choosePmcCallback()
{
    constexpr std::string_view kFirstRevisionWithPmc = "1.5/0";
    if (job.target < kReleaseWithPmc ||
        std::is_gteq(compareRevisions(upperCase(os::sysBspRev()), kFirstRevisionWithPmc)))
        return nullptr;
    os::puts("PMC FPGA Update required. Cannot install now, will install after next reboot...");
    os::printf("processHspFile_Task(30): setting 'pmcFpga_Callback':0x%08x\n", toAddress(preservePmcFpgaFile));
    return preservePmcFpgaFile;
}

} // namespace

bool runPackageProcess(const std::string& path, int target)
{
    os::printf("\n** Processing the HSP file (%s) with 'CH' command\r\n", path.c_str());
    job = {.target = target};
    setText(job.path, path);
    return startProcess() && awaitProcess();
}

bool packageProcessRunning()
{
    return job.running;
}

bool packageProcessSuspended()
{
    return packageProcessRunning() && (status_p(job.process) & kProcessSuspended) != 0;
}

void processHspFile_Task(const StartArguments& arguments)
{
    const Cleanup ended([] { job.running = false; });
    if (updateEepromConfig() != 0) {
        os::puts("HSP Task: Error updating EEPROM Driver configuration");
        os::puts("    If the ERI was updated, the automatic reboot into ERI will not work.");
        os::puts("    Rerun the Auto-extractor");
    }
    constexpr int kReleasesPerSeries = 10;
    if (job.target >= kReleaseWithPmc && job.target < kReleaseWithPmc + kReleasesPerSeries) {
        os::puts("Enable the Auxiliary card status");
        ae_enablePMC();
    }
    *fromAddress<CommandStatus>(arguments[1]) = aeCH(fromAddress<char>(arguments[0]), 0, 0, 0, choosePmcCallback());
    job.done = true;
}

} // namespace korva
