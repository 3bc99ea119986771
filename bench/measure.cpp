#include "bench/measure.h"

#include "platform/host/kernel/scheduler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace bench {
namespace {

bool overLimit = false;

struct FastestRound : benchmark::BenchmarkReporter {
    double nanoseconds = std::numeric_limits<double>::max();

    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& round : runs) {
            if (round.run_type == Run::RT_Iteration)
                nanoseconds = std::min(nanoseconds, round.GetAdjustedRealTime());
        }
    }
};

} // namespace

double nanosecondsPerCall(const std::function<void()>& operation)
{
    const auto loop = [&](benchmark::State& state) {
        while (state.KeepRunning())
            operation();
    };
    benchmark::RegisterBenchmark("operation", loop)->UseRealTime()->MinTime(0.1)->Repetitions(5);
    FastestRound fastest;
    benchmark::RunSpecifiedBenchmarks(&fastest);
    benchmark::ClearRegisteredBenchmarks();
    return fastest.nanoseconds;
}

void report(std::string_view measure, double nanoseconds, std::string_view reference, double referenceNanoseconds,
            double limit)
{
    const double ratio = nanoseconds / referenceNanoseconds;
    std::printf("| %.*s | %.0f ns | %.*s | %.0f ns | %.2f | %.2f |\n", static_cast<int>(measure.size()), measure.data(),
                nanoseconds, static_cast<int>(reference.size()), reference.data(), referenceNanoseconds, ratio, limit);
    overLimit |= ratio > limit;
}

} // namespace bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    host::startKernel(host::Pace::fast);
    host::spawn("tBench", 100, [] {
        bench::run();
        host::stopKernel();
    });
    return host::runKernel() == host::Halt::stopped && !bench::overLimit ? 0 : 1;
}
