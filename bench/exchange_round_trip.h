#pragma once

#include "bench/measure.h"
#include "foundation/executive/exchange.h"
#include "tests/support/process.h"

namespace korva {

/// The nanoseconds that a message takes to another process and back.
inline double exchangeRoundTrip()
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

} // namespace korva
