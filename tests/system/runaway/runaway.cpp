// An application whose process runs away when told to: it keeps the processor, at the priority of the sample
// application, as a loop that never waits would. For the tests of what stays prompt meanwhile.
#include "foundation/executive/process.h"
#include "foundation/time/clock.h"

/// The kernel's shell sets `runawayHeld` to 1 ("runawayHeld = 1") and back to 0. In between the process runs away,
/// and `runawayRunning` is 1 from the moment that it does. `runawayTurns` counts the turns of its loop, so that the
/// share of the processor that it gets can be compared with what it gets alone.
extern "C" {
volatile std::int32_t runawayHeld = 0;
volatile std::int32_t runawayRunning = 0;
volatile std::uint32_t runawayTurns = 0;
}

namespace {

using namespace korva;

constexpr std::uint32_t kLookTicks = 10;

void run(const StartArguments&)
{
    for (;;) {
        pause_p(kLookTicks);
        // Reading the counter is a call to the kernel, so the clock goes on and the shell may end this, but nothing
        // less urgent runs meanwhile.
        while (runawayHeld != 0) {
            runawayRunning = 1;
            runawayTurns = runawayTurns + 1;
            rtc_counter();
        }
        runawayRunning = 0;
    }
}

const proc_desc kRunaway{.name = "RUNA", .priority = 140, .supervisorStack = 0x400, .userStack = 0x1000, .entry = run};

} // namespace

extern "C" const proc_desc* const korvaApplications[] = {&kRunaway, nullptr};
