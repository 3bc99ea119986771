// The sample application: one process that owns the points of a feeder bay. docs/applications.md walks through it.
#include "examples/application/bay.h"
#include "examples/application/menu.h"
#include "foundation/system/error_log.h"
#include "foundation/time/clock.h"

namespace sample {
namespace {

using namespace korva;

constexpr std::int32_t kMillisecondsPerStep = 1000;

/// Answers commands until the counter has reached a value.
void serveUntil(win_handle& handle, std::uint32_t deadline)
{
    for (std::int32_t left; (left = static_cast<std::int32_t>(deadline - rtc_counter())) > 0;) {
        win_code code{};
        void* data = nullptr;
        if (win_read(&handle, left, &code, &data) == win::kPending)
            pause_p(left); // In service mode WIN takes no answers.
        else if (handle.pending())
            win_write(&handle, carryOut(handle, code, data) ? win::ack(code) : win::nack(code), data);
    }
}

void run(const StartArguments&)
{
    win_handle handle{};
    if (win_open(&handle, win::Kind::dca, kDcaIndex) != win::kOk || !bringUp(handle)) {
        _kernel_error_log("SMPL: the sample's points are not configured");
        win_close(&handle);
        return;
    }
    for (std::uint32_t seconds = 1;; ++seconds) {
        serveUntil(handle, rtc_counter() + kMillisecondsPerStep);
        advance(handle, seconds);
    }
}

const proc_desc kBayProcess{
    .name = "SMPL", .priority = 140, .supervisorStack = 0x400, .userStack = 0x1000, .entry = run};

} // namespace
} // namespace sample

/// The application starter starts these processes, after WIN.
extern "C" const korva::proc_desc* const korvaApplications[] = {&sample::kBayProcess, &sample::kMenuRegistration,
                                                                nullptr};
