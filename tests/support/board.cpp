/*
 * Gives a test a simulated board in a temporary directory and runs steps in forked children, so
 * that a power cut or reboot ends the child and not the test. The child reports back through its
 * exit code and through what it leaves in the board's storage, which the parent then powers on
 * again. The file helpers reach behind the board through hostPath, the flash helpers through the
 * host's flash memory.
 */
#include "tests/support/board.h"

#include "os/board.h"
#include "platform/host/board/hardware.h"
#include "platform/host/kernel/scheduler.h"
#include "platform/host/storage/flash.h"
#include "platform/host/storage/power.h"
#include "platform/host/storage/volumes.h"
#include "tests/support/console.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace korva::test {
namespace {

namespace fs = std::filesystem;

// Must differ from host::kPowerCutExitCode and the ordinary exit codes, since the parent tells the
// ends of a run apart by this number alone.
constexpr int kRebootExitCode = 76;

// A failed expectation in the child is unknown to the parent's GoogleTest, so failure overrides
// the requested code. _exit skips the exit handlers inherited from the parent, and also the
// flushing of stdio, hence the explicit flush.
[[noreturn]] void endRun(int exitCode)
{
    const bool failed = ::testing::Test::HasFailure();
    if (failed)
        std::printf("The run's last output:\n%s\n", test::takeConsoleOutput().c_str());
    std::fflush(nullptr);
    _exit(failed ? EXIT_FAILURE : exitCode);
}

void copyVolumes(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const char* name : {"tffs0", "tffs0.format", "user", "user.format"}) {
        // Removing the target first makes files created since the save disappear, and a volume
        // absent from the source ends up absent here too.
        fs::remove_all(to / name);
        if (fs::exists(from / name))
            fs::copy(from / name, to / name, fs::copy_options::recursive);
    }
}

std::string contentOf(const fs::path& path)
{
    std::ostringstream content;
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

} // namespace

Board::Board()
{
    std::string name = fs::temp_directory_path() / "korva-test-XXXXXX";
    if (!mkdtemp(name.data()))
        os::panic("cannot create a temporary directory");
    directory_ = name;
    host::useBoardDirectory(directory_);
    host::cutPowerAt(0);
    host::powerOnHardware();
}

Board::~Board()
{
    fs::remove_all(directory_);
}

RunEnd Board::run(const std::function<void()>& steps, std::uint32_t cutPowerAt)
{
    host::cutPowerAt(cutPowerAt);
    // Text still buffered at the fork would otherwise be printed by both processes.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        host::onPowerCut([] { endRun(host::kPowerCutExitCode); });
        host::onReboot([] { endRun(kRebootExitCode); });
        steps();
        endRun(EXIT_SUCCESS);
    }
    // Stays -1 if there is no child to wait for, which then fails the check for 0 below.
    int status = -1;
    waitpid(child, &status, 0);
    host::cutPowerAt(0);
    host::powerOnVolumes();

    if (WIFEXITED(status) && WEXITSTATUS(status) == host::kPowerCutExitCode)
        return RunEnd::powerCut;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kRebootExitCode)
        return RunEnd::rebooted;
    EXPECT_EQ(status, 0) << "the run failed; its power was to be cut at change " << cutPowerAt;
    return RunEnd::finished;
}

void Board::saveVolumes(const std::string& label) const
{
    copyVolumes(directory_, directory_ / "saved" / label);
}

void Board::restoreVolumes(const std::string& label) const
{
    copyVolumes(directory_ / "saved" / label, directory_);
    host::powerOnVolumes();
}

fs::path hostPath(std::string_view path)
{
    if (host::boardDirectory().empty())
        os::panic("this test needs a Board");
    // Whoever asks may change the file behind the board's back.
    host::forgetVolumeRecords();
    // relative_path strips the leading slash, because appending an absolute path would replace the
    // board directory: "/ram/a" becomes "ram/a" below it.
    return host::boardDirectory() / fs::path(path).relative_path();
}

void putFile(std::string_view path, std::string_view content)
{
    fs::create_directories(hostPath(path).parent_path());
    std::ofstream(hostPath(path), std::ios::binary) << content;
}

std::optional<std::string> fileContent(std::string_view path)
{
    return fs::is_regular_file(hostPath(path)) ? std::optional(contentOf(hostPath(path))) : std::nullopt;
}

std::map<std::string, std::string> filesBelow(std::string_view path)
{
    std::map<std::string, std::string> files;
    // With an error code, a directory that does not exist gives an empty map instead of an
    // exception.
    std::error_code missing;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(hostPath(path), missing)) {
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(hostPath(path))] = contentOf(entry);
    }
    return files;
}

void putFlash(std::uint32_t address, std::string_view bytes)
{
    const auto flash = host::flashFrom(address);
    ASSERT_LE(bytes.size(), flash.size());
    std::ranges::copy(bytes, flash.begin());
}

std::string flashContent(std::uint32_t address, std::size_t length)
{
    const auto flash = host::flashFrom(address);
    return {reinterpret_cast<const char*>(flash.data()), std::min(length, flash.size())};
}

void setBootromVersion(std::string_view version)
{
    putFlash(host::kBootFlashStart, os::kBootromVersionMarker + std::string(version) + '\n');
}

void setBspRevision(std::string_view revision)
{
    host::runKernelImage(os::kBspRevisionMarker + std::string(revision));
}

} // namespace korva::test
