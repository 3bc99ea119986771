// The module keeps its state in globals, and a task cannot be unwound, so each test gets a process of its own.
#include "platform/host/board/fpga.h"
#include "platform/host/kernel/scheduler.h"
#include "tests/support/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fnmatch.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool matchesAny(const std::string& patterns, const std::string& name)
{
    std::istringstream list(patterns);
    for (std::string pattern; std::getline(list, pattern, ':');) {
        if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            return true;
    }
    return false;
}

std::vector<std::string> selectedTests()
{
    const std::string filter = GTEST_FLAG_GET(filter);
    const std::size_t minus = filter.find('-');
    const std::string wanted = minus == 0 ? "*" : filter.substr(0, minus);
    const std::string unwanted = minus == std::string::npos ? "" : filter.substr(minus + 1);

    std::vector<std::string> names;
    const auto& tests = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < tests.total_test_suite_count(); ++s) {
        const auto& suite = *tests.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(t)->name();
            if (matchesAny(wanted, name) && !matchesAny(unwanted, name))
                names.push_back(name);
        }
    }
    return names;
}

/// Says only what failed.
struct FailurePrinter : ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (result.failed())
            std::printf("%s:%d: %s\n", result.file_name() ? result.file_name() : "", result.line_number(),
                        result.message());
        std::fflush(stdout);
    }
};

[[noreturn]] void runInKernel(const std::string& name)
{
    GTEST_FLAG_SET(filter, name);
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new FailurePrinter);

    int result = 1;
    host::startKernel(host::Pace::fast);
    host::powerOnFpga();
    korva::test::captureConsole();
    host::spawn("tTest", korva::test::kTestPriority, [&] {
        result = RUN_ALL_TESTS();
        host::stopKernel();
    });
    if (host::runKernel() == host::Halt::deadlock) {
        std::puts("Every task waits for ever:");
        for (const host::TaskReport& task : host::reportTasks())
            std::printf("  %-16s %-8s %s\n", task.name.c_str(), task.stateText, task.waitsFor.c_str());
    }
    if (const std::string output = korva::test::takeConsoleOutput(); result != 0 && !output.empty())
        std::printf("The console's last output:\n%s\n", output.c_str());
    std::fflush(nullptr);
    _exit(result);
}

bool passes(const std::string& name)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        runInKernel(name);
    int status = -1;
    waitpid(child, &status, 0);
    std::printf("[ %s ] %s%s\n", status == 0 ? "    OK" : "FAILED", name.c_str(),
                WIFSIGNALED(status) ? " (killed by a signal)" : "");
    return status == 0;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    const std::vector<std::string> names = selectedTests();
    const auto passed = static_cast<std::size_t>(std::ranges::count_if(names, passes));
    std::printf("%zu passed, %zu failed\n", passed, names.size() - passed);
    return passed > 0 && passed == names.size() ? 0 : 1;
}
