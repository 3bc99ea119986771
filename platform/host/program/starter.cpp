#include "platform/host/program/starter.h"

#include "os/files.h"
#include "platform/host/board/settings.h"
#include "platform/host/kernel/scheduler.h"
#include "platform/host/network/ssh_keys.h"
#include "platform/host/program/modules.h"

#include <algorithm>
#include <array>

namespace host {
namespace {

constexpr int kStarterPriority = 90;
constexpr int kPollTicks = 10;

constexpr int kStateWordPointer = 9;
constexpr std::uint32_t kStateActive = 0x04;
constexpr std::uint32_t kStateInstallerStarted = 0x40;

/// Under this name, another module exports the addresses of its process descriptors, with a null behind the last.
constexpr const char* kDescriptorList = "korvaApplications";

/// False when the start-up ends first.
bool await(os::TaskId startUpTask, const std::function<bool()>& condition)
{
    do {
        os::taskDelay(kPollTicks);
        if (os::taskIdVerify(startUpTask) != os::kOk)
            return false;
    } while (!condition());
    return true;
}

/// Null when the module has none.
std::uint32_t* stateWord()
{
    std::uint32_t address = 0;
    callModule("g_sysptr", kStateWordPointer, &address);
    return reinterpret_cast<std::uint32_t*>(std::uintptr_t{address});
}

void start(const void* descriptor, const char* name)
{
    if (!descriptor || callModule("SpawnAndActivate", descriptor) != os::kOk)
        os::printf("WARNING: cannot start %s\n", name);
}

void start(const char* descriptorName)
{
    start(findSymbol<const void>(descriptorName), descriptorName);
}

bool hasConfiguration()
{
    return callModule("cfg_TestUserflag") == 1;
}

/// The built-in default is no reason to pass over the customer's file.
bool configurationIsBlank()
{
    return !hasConfiguration() || callModule("cfg_TestForDefaultedConfig") == 1;
}

/// A configuration takes effect with the next start, so after loading one this does not return.
void loadConfigurationFile()
{
    std::array<char, 1024> path{};
    callModule<char*>("korvaGetDir", path.data(), "device.shx");
    if (os::FileStatus status{}; os::stat(path.data(), &status) != os::kOk) {
        os::printf("There is no configuration, and no %s to load.\n", path.data());
        return;
    }
    if (callModule("aeSC", path.data()) != os::kOk || configurationIsBlank()) {
        os::printf("WARNING: cannot load %s\n", path.data());
        return;
    }
    os::printf("Loaded %s: restarting.\n", path.data());
    os::reboot();
}

void startInEveryPartition(const char* descriptorName)
{
    const auto* count = findSymbol<const std::int32_t>("cfg_NodeCount");
    callModule<void>("nodeID_p_Override_Take");
    for (int partition = 1; partition <= std::max(count ? *count : 1, 1); ++partition) {
        callModule<void>("nodeID_p_Override", partition, os::taskIdSelf());
        start(descriptorName);
    }
    callModule<void>("nodeID_p_Override", 0, os::taskIdSelf());
    callModule<void>("nodeID_p_Override_Give");
}

void startOtherModules()
{
    std::vector<Symbol> lists = findSymbols(kDescriptorList);
    std::ranges::reverse(lists); // Into the order of loading.
    for (const Symbol& list : lists) {
        for (const void* descriptor :
             std::span(static_cast<const void* const*>(list.address), list.size / sizeof(void*))) {
            if (descriptor)
                start(descriptor, "a process of another module");
        }
    }
}

/// The key on the volume outlasts a configuration load, and the one in its table a reformatting.
struct HostKey {
    const char* file;
    const char* table;
    int restoreAction;
};
constexpr HostKey kHostKeys[] = {{kRsaKeyFile, "SSH_RSAS", 0}, {kDsaKeyFile, "SSH_DSAS", 1}};

bool exists(const std::string& path)
{
    os::FileStatus status{};
    return os::stat(path.c_str(), &status) == os::kOk;
}

/// Whole or not at all: half a key would keep the server from starting.
bool copyKey(const HostKey& key, const std::string& fromVolume, const std::string& toVolume)
{
    const std::string source = keyPath(fromVolume, key.file);
    const std::string target = keyPath(toVolume, key.file);
    const std::string temporary = target + ".new";
    if (!exists(source))
        return false;
    os::mkdir((toVolume + "/" + kKeyDirectory).c_str());
    return os::copy(source.c_str(), temporary.c_str()) == os::kOk &&
           os::rename(temporary.c_str(), target.c_str()) == os::kOk && os::commit(target.c_str()) == os::kOk;
}

/// True when the key came from the volume, rather than from its table.
bool bringToRam(const HostKey& key, const std::string& volume)
{
    if (copyKey(key, volume, "/ram"))
        return true;
    if (callModule<void*>("korvaTableFind", key.table))
        callModule("korvaRecoverSSHKeyFile", key.restoreAction);
    return false;
}

void reportUnusableKey(const HostKey& rsa, const std::string& volume)
{
    const bool stored = callModule<void*>("korvaTableFind", rsa.table) != nullptr;
    os::printf("WARNING: cannot start the SSH server: the host key %s is not usable. Remove it and restart %s.\n",
               keyPath(volume, rsa.file).c_str(), stored ? "to return to the stored key" : "for a new key");
}

/// The server names its own copy of the key, which the engineer never sees.
void reportServerNotStarted(const HostKey& rsa, bool fromVolume, const std::string& volume)
{
    if (!fromVolume || isUsableHostKey(keyPath("/ram", rsa.file))) {
        os::puts("WARNING: cannot start the SSH server");
        return;
    }
    reportUnusableKey(rsa, volume);
}

void startSshServer()
{
    std::array<char, 1024> volume{};
    callModule<char*>("korvaGetDir", volume.data(), static_cast<const char*>(nullptr));
    const auto& [rsa, dsa] = kHostKeys;
    const bool rsaOnVolume = exists(keyPath(volume.data(), rsa.file));
    const bool rsaFromVolume = bringToRam(rsa, volume.data());
    bringToRam(dsa, volume.data());
    // A key that cannot even be copied, such as a folder of that name, is no more usable than one that does not parse.
    if (rsaOnVolume && !rsaFromVolume) {
        reportUnusableKey(rsa, volume.data());
        return;
    }

    if (callModule("startSSH") != os::kOk) {
        reportServerNotStarted(rsa, rsaFromVolume, volume.data());
        return;
    }

    // The server has made the keys that nobody had.
    callModule("CheckifSSHKeyTableisAvailable");
    for (const HostKey& key : kHostKeys)
        if (!exists(keyPath(volume.data(), key.file)))
            copyKey(key, "/ram", volume.data());
}

void startApplications()
{
    if (configurationIsBlank())
        loadConfigurationFile();
    *stateWord() |= kStateActive;

    callModule("J685_SynchPasswordFileAndTable");
    callModule("J685_Add_Password_File_Users");
    // These keep their state in the database, which needs a configuration to hang on.
    if (hasConfiguration()) {
        startInEveryPartition("WIN");
        startOtherModules();
        start("q935_SPAWN");
    }
    if (setting("ssh.ports"))
        startSshServer();
    os::puts("Applications started");
}

void runStarter(os::TaskId startUpTask, bool applications)
{
    if (findSymbols("g_sysptr").empty() ||
        !await(startUpTask, [] { return stateWord() && (*stateWord() & kStateInstallerStarted) != 0; }))
        return;
    start("Q983_Proc");

    if (!applications || !await(startUpTask, [] { return os::taskNameToId("dbgSerShell") != os::TaskId::none; }))
        return;
    // The console's shell greets the user only when everything runs.
    os::taskSuspend(startUpTask);
    startApplications();
    os::taskResume(startUpTask);
}

} // namespace

void startApplicationStarter(os::TaskId startUpTask, bool applications)
{
    spawn("tAppStarter", kStarterPriority, [=] { runStarter(startUpTask, applications); });
}

} // namespace host
