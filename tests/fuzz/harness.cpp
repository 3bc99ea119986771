#include "tests/fuzz/harness.h"

#include "os/kernel.h"
#include "platform/host/board/fpga.h"
#include "platform/host/kernel/scheduler.h"
#include "tests/support/board.h"
#include "tests/support/console.h"

#include <cstdio>
#include <cstdlib>

namespace korva::fuzz {
namespace {

/// The kernel comes before the board, which reaches for its calls.
struct Kernel {
    Kernel()
    {
        host::startKernel(host::Pace::fast);
        host::powerOnFpga();
        test::captureConsole();
    }
};

struct Harness {
    Kernel kernel;
    test::Board board;
    /// The task of the last input. It stopped the kernel from inside, which leaves it suspended until the next one
    /// deletes it.
    os::TaskId stopped = os::TaskId::none;
};

Harness& harness()
{
    static Harness instance;
    return instance;
}

[[noreturn]] void reportDeadlock()
{
    std::fprintf(stderr, "Every task waits for ever:\n");
    for (const host::TaskReport& task : host::reportTasks())
        std::fprintf(stderr, "  %-16s %-8s %s\n", task.name.c_str(), task.stateText, task.waitsFor.c_str());
    std::abort();
}

} // namespace

void runInTask(const std::function<void()>& steps)
{
    Harness& state = harness();
    host::spawn("tFuzz", test::kTestPriority, [&] {
        if (state.stopped != os::TaskId::none)
            os::taskDelete(state.stopped);
        steps();
        endInput();
    });
    if (host::runKernel() == host::Halt::deadlock)
        reportDeadlock();
    test::takeConsoleOutput();
}

void endInput()
{
    harness().stopped = os::taskIdSelf();
    host::stopKernel();
    std::abort();
}

void putInput(std::string_view path, std::string_view content)
{
    harness();
    test::putFile(path, content);
}

} // namespace korva::fuzz
