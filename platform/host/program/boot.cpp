#include "platform/host/program/boot.h"

#include "os/board.h"
#include "os/tty.h"
#include "platform/host/board/hardware.h"
#include "platform/host/board/watchdog.h"
#include "platform/host/kernel/scheduler.h"
#include "platform/host/program/firmware_file.h"
#include "platform/host/program/modules.h"
#include "platform/host/program/starter.h"
#include "platform/host/storage/volumes.h"

namespace host {
namespace {

constexpr int kStartUpPriority = 100;
constexpr const char* kModuleEntry = "korvaUsrApplInit";

constexpr std::uint32_t kKickMicroseconds = 2'000'000;
constexpr std::uint32_t kWarningMicroseconds = 30'000'000;
constexpr std::uint32_t kRebootMicroseconds = 60'000'000;

struct Bank {
    std::string directory;
    FirmwareFile kernel;
    FirmwareFile application;
};

std::optional<FirmwareFile> readFromVolume(const std::string& path, FirmwareType type)
{
    const auto place = locate(path.c_str());
    return place ? readFirmware(place->hostPath, type) : std::nullopt;
}

std::optional<Bank> firstValidBank()
{
    for (const std::string directory : {"/tffs0/primary", "/tffs0/secondary", "/user/primary", "/user/secondary"}) {
        auto kernel = readFromVolume(directory + "/vxWorks", FirmwareType::kernel);
        auto application = readFromVolume(directory + "/appl.out", FirmwareType::application);
        if (kernel && application)
            return Bank{directory, std::move(*kernel), std::move(*application)};
    }
    return std::nullopt;
}

[[noreturn]] void handOverToRealFirmware(const Bank& bank, const std::string& reason)
{
    os::printf("The controller would now start\n  %s  %s/vxWorks\n  %s  %s/appl.out\nThe simulation ends here: %s.\n",
               bank.kernel.digest.c_str(), bank.directory.c_str(), bank.application.digest.c_str(),
               bank.directory.c_str(), reason.c_str());
    powerDown(kExitPoweredOff);
}

void loadFirmware()
{
    const auto bank = firstValidBank();
    if (!bank) {
        os::puts("No valid firmware: no directory holds a vxWorks and an appl.out that verify.");
        powerDown(kExitNoFirmware);
    }
    runKernelImage(bank->kernel.data);
    const char* bootrom = os::sysBootromVersion();
    os::printf("\nBooting %s (BSP %s, boot ROM %s)\n", bank->directory.c_str(), os::sysBspRev(),
               bootrom ? bootrom : "unknown");

    if (const auto refusal = loadModule(bank->application.data))
        handOverToRealFirmware(*bank, "the application " + *refusal);
    if (findSymbols(kModuleEntry).empty())
        handOverToRealFirmware(*bank, std::string("the application has no ") + kModuleEntry);
}

void loadOtherModule(const std::filesystem::path& path)
{
    const auto image = readHostFile(path);
    if (const auto refusal = image ? loadModule(*image) : "cannot be read") {
        complain(path.string() + " " + *refusal);
        powerDown(kExitBadRequest);
    }
}

void boot(const RunOptions& options)
{
    os::ioctl(os::consoleFd(), os::kFioBaudRate, bootMonitorBaudRate());
    loadFirmware();
    for (const std::filesystem::path& path : options.modules)
        loadOtherModule(path);

    callModule<void>("flRegisterComponents");
    callModule("qfxWdtInit", 1, "tWdtService", kWatchdogServicePriority, kKickMicroseconds, kRebootMicroseconds,
               kWarningMicroseconds, 0);
    callModule("korvaTestUserVolume");
    startApplicationStarter(os::taskIdSelf(), options.applications);
    callModule(kModuleEntry);
}

} // namespace

void startBoot(const RunOptions& options)
{
    spawn("tStartUp", kStartUpPriority, [&options] { boot(options); });
}

} // namespace host
