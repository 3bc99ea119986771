/// Each benchmark times something beside a reference, in the same run, and reports the ratio.
#pragma once

#include <functional>
#include <string_view>

namespace bench {

/// Defined by each benchmark. Runs in a kernel task, on virtual time.
void run();

/// The wall-clock nanoseconds of one call, from the fastest of several rounds.
double nanosecondsPerCall(const std::function<void()>& operation);

/// Prints one row of the table. A ratio above the limit makes the program fail.
void report(std::string_view measure, double nanoseconds, std::string_view reference, double referenceNanoseconds,
            double limit);

} // namespace bench
