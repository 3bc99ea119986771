/*
 * Checks the host's replacements for three services of the board: looking up symbols by name or
 * address, the battery clock and the FPGA's system time. The probes are defined outside the
 * unnamed namespace, which gives them external linkage, and serve as known entries for the symbol
 * table. The clock tests move time with taskDelay, so their expected values are exact sums or
 * bounds.
 */
#include "os/clock.h"
#include "os/fpga.h"
#include "os/symbols.h"
#include "platform/host/board/fpga.h"
#include "platform/host/board/symbol_table.h"
#include "tests/support/board.h"

#include <gtest/gtest.h>

namespace korva {

int probeData = 7;
void probeRoutine() {}
// Its parameter types contain commas and brackets of their own, so splitting the list at each
// comma would tear them apart.
void probeRoutine(const char*, void (*)(int, int), std::pair<int, char>, ...) {}

namespace probeScope {
int probeHidden = 0;
}

extern "C" int probePlain()
{
    return 42;
}
extern "C" {
int _probeUnderscored = 5;
}

namespace test {
namespace {

TEST(SymbolTable, FindsBothLinkagesByPlainName)
{
    using Types = std::vector<std::string>;
    std::set<Types> overloads;
    for (const host::Symbol& symbol : host::findSymbols("probeRoutine"))
        overloads.insert(symbol.parameters.value_or(Types{"?"}));
    EXPECT_EQ(overloads, (std::set<Types>{{}, {"char const*", "void (*)(int, int)", "std::pair<int, char>", "..."}}));
    EXPECT_EQ(host::findSymbol<int()>("probePlain")(), 42);
    EXPECT_EQ(host::findSymbol<int>("probeData"), &probeData);
    EXPECT_EQ(host::findSymbol<int>("_probeUnderscored"), &_probeUnderscored);

    void* value = nullptr;
    // A prefix, a namespace, a name inside a nested namespace and the empty string: none may
    // match, although names directly in korva do.
    for (const char* name : {"probe", "probeScope", "probeHidden", ""})
        EXPECT_EQ(os::symFind(name, &value), os::kError) << name;

    std::string name;
    // An address inside an object finds that object, and `value` receives its start, not the
    // address asked for.
    ASSERT_EQ(os::symByValueFind(reinterpret_cast<char*>(&probeData) + 1, &name, &value), os::kOk);
    EXPECT_EQ(name, "probeData");
    EXPECT_EQ(value, &probeData);
}

TEST(RealTimeClock, SetsTheCalendarAtTheNextStart)
{
    const Board board;
    Board::run([] {
        host::powerOnRealTimeClock();
        EXPECT_EQ(os::qfxRtcDateTimeSet(2024, 2, 29, 12, 0, 0), os::kOk);
        // 2023 has no 29 February. The refusal must leave the date set just before untouched.
        EXPECT_EQ(os::qfxRtcDateTimeSet(2023, 2, 29, 12, 0, 0), os::kError);
        os::taskDelay(5000);
        host::saveRealTimeClock();
    });
    host::powerOnRealTimeClock();
    os::TimeSpec now{};
    os::clock_gettime(&now);
    // Noon on 29 February 2024 UTC is 1709208000, and the five seconds of the delay are added.
    EXPECT_EQ(now.seconds, 1709208005);
}

TEST(Fpga, TheSecondsBelongToTheMicrosecondsReadBefore)
{
    std::uint32_t microseconds = 0;
    std::uint32_t seconds = 0;
    // Brings the clock to tick 1900, so the test must begin before that.
    os::taskDelay(1900 - static_cast<int>(os::tickGet()));
    os::qfxFpgaSysTimeUsGet(&microseconds);
    os::taskDelay(200);
    os::qfxFpgaSysTimeGet(&seconds);
    // By now 2.1 seconds have passed, but the microseconds were read at 1.9, and the answer has to
    // match that reading.
    EXPECT_EQ(seconds, 1U);
    EXPECT_GE(microseconds, 900'000U);
}

} // namespace
} // namespace test
} // namespace korva
