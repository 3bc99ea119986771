#include "bench/exchange_round_trip.h"
#include "foundation/executive/exchange.h"
#include "tests/support/process.h"

#include <thread>
#include <unistd.h>

using namespace korva;

namespace {

bool forward(int from, int to)
{
    p2vMsg message{};
    return read(from, &message, sizeof message) > 0 && write(to, &message, sizeof message) > 0;
}

double pipeRoundTrip()
{
    int questions[2];
    int answers[2];
    const p2vMsg message{};
    if (pipe(questions) != 0 || pipe(answers) != 0 || write(questions[1], &message, sizeof message) < 0)
        os::panic("no pipe");

    const std::jthread echo([&] {
        while (forward(questions[0], answers[1])) {
        }
    });
    const double nanoseconds = bench::nanosecondsPerCall([&] { forward(answers[0], questions[1]); });
    close(questions[1]);
    return nanoseconds;
}

} // namespace

void bench::run()
{
    p2vLibInit();
    report("message round trip between two processes", exchangeRoundTrip(), "two host threads over a pipe",
           pipeRoundTrip(), 1.0);
}
