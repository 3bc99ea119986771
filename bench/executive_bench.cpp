#include "bench/measure.h"
#include "foundation/executive/exchange.h"
#include "tests/support/process.h"

#include <thread>
#include <unistd.h>

using namespace korva;

namespace {

double exchangeRoundTrip()
{
    Xid questions{};
    Xid answers{};
    create_x("ASK ", 0, 0, &questions);
    create_x("TELL", 0, 0, &answers);
    test::startProcess("ECHO", 200, [=] {
        for (p2vMsg message{}; req_x(questions, &message, kWait, kNoTimeLimit) == p2vStatus::ok;)
            send_x(answers, message);
    });

    double nanoseconds = 0;
    test::runProcess("CALL", 100, [&] {
        nanoseconds = bench::nanosecondsPerCall([=] {
            p2vMsg message{};
            send_x(questions, message);
            req_x(answers, &message, kWait, kNoTimeLimit);
        });
    });
    return nanoseconds;
}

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
