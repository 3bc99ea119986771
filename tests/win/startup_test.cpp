/*
 * Starts WIN under different configurations and state words and checks what the tables, the system
 * record and the error log hold afterwards. Tests that need more than one start put the earlier
 * ones inside inEarlierRun(). The barrier tests keep several clients at once and use idle() to see
 * which of them are still held inside a WIN call.
 */
#include "foundation/config/system_pointers.h"
#include "foundation/system/error_log.h"
#include "tests/support/configuration.h"
#include "tests/support/kernel.h"
#include "tests/win/points.h"

namespace korva::test {
namespace {

using testing::HasSubstr;

std::string errorLog()
{
    std::string text;
    for (auto* record = fromAddress<kernel_error_rec>(systemPointer(kSysErrorLog)); record; record = record->next)
        text += std::string(fieldText(record->text)) + "\n";
    return text;
}

// Tables add up the owners' points: 1 + 10 digital inputs and 2 + 10 digital outputs. Sub-groups 1
// and 3 add three control points, not two, because the highest number counts. Output 11 is
// therefore the last plain one, still off line, and 12 the first control point, on line from the
// start.
TEST(WinStart, BuildsATableForEachTypeOverAllOwners)
{
    WinSetup setup{.owners = {owning({1, 2, 3, 4, 5, 6, 7, 8}), owning({10, 10})}};
    setup.subGroups = {{1, 0, 1}, {3, 1, 1}};
    startWin(setup);
    EXPECT_THAT((std::array{digitalInputs().size(), digitalOutputs().size(), counters().size(), analogInputs().size(),
                            analogOutputs().size(), devices().size(), objects().size(), generics().size()}),
                ElementsAre(11, 12 + 3, 3, 4, 5, 6, 7, 8));
    EXPECT_EQ(digitalOutputs()[11].status, 0x00);
    EXPECT_EQ(digitalOutputs()[12].status, 0x01);
    EXPECT_EQ(systemRecord().nodeCount, 1);
}

TEST(WinStart, TheSystemRecordFollowsTheStateWord)
{
    const struct {
        std::uint32_t stateWord;
        unsigned state, secondCcu;
    } cases[] = {{0x04, 0, 5}, {0x00, 2, 5}, {0x0C, 3, 5}, {0x09, 4, 5}, {0x05, 0, 14}, {0x01, 2, 0}};
    for (const auto& row : cases) {
        inEarlierRun([&] {
            startWin(twoOwners(), row.stateWord);
            EXPECT_EQ(number(systemRecord().state.value()), row.state) << row.stateWord;
            EXPECT_EQ(number(systemRecord().secondCcu.value()), row.secondCcu) << row.stateWord;
        });
    }
}

// The setup has two owners, yet the table of digital inputs stays empty. The event is refused with
// 0x1600, while the status request and the timer still work.
TEST(WinStart, ServiceModeIgnoresTheConfigurationAndHasNoServices)
{
    startWin(twoOwners(), kStateActive | kStateServiceMode);
    WinClient client;
    EXPECT_TRUE(digitalInputs().empty());
    EXPECT_EQ(client.write(0x0204_code, win_event_data{}), 0x1600);
    EXPECT_EQ(client.write(win::kCcuStatus, win_system_status{}), 0);
    EXPECT_EQ(Q926_add_timer(
                  win::kOneShot, 1, [](std::uint16_t, std::uint32_t) {}, 0),
              0);
    EXPECT_EQ(set_t({2024, 1, 1}, {}, 0), win::kClockNotSet);
}

TEST(WinStart, BadGroupsAreAPanicAndWinStaysDown)
{
    // Lock groups over points 4 to 5 and 5 overlap, and sub-group 1 is there twice. Two owners
    // have outputs 0 to 19, so two points from 19 reach past the end. From 65535 the end would
    // wrap round to 1 in 16 bits and look valid. The last case has a negative number.
    const struct {
        std::vector<win_group_record> lockGroups, subGroups;
        const char* code;
    } cases[] = {
        {{{1, 4, 2}, {2, 5, 1}}, {}, "Code:0007"}, {{}, {{1, 5, 1}, {1, 5, 1}}, "Code:0007"},
        {{{1, 19, 2}}, {}, "Code:0008"},           {{}, {{1, 65535, 2}}, "Code:0008"},
        {{{-1, 0, 1}}, {}, "Code:0008"},
    };
    for (const auto& row : cases) {
        inEarlierRun([&] {
            loadConfiguration("", winTables({twoOwners().owners, row.lockGroups, row.subGroups}));
            p2vLibInit();
            SpawnAndActivate(&WIN);
            pause_p(100);
            EXPECT_THAT(errorLog(), HasSubstr(row.code));
            EXPECT_EQ(systemPointer(kSysWinBlocks), 0U);
        });
    }
}

TEST(WinStart, KeptTablesKeepTheirValuesButNothingOfTheLastHeap)
{
    WinSetup setup = everyType();
    setup.subGroups = {{1, 0, 1}};
    // Digital inputs are not among the kept tables, so input 3 must come back as 0x00 although it
    // was changed like the others.
    setup.options = win::kKeepDigitalOutputs | win::kKeepCounters | win::kKeepComplexObjects | win::kKeepGenericData;
    inEarlierRun([&] {
        startWin(setup);
        PointOwner owner;
        for (const Type type : {Type::digitalInput, Type::digitalOutput, Type::counter})
            owner.change(type, 3, 9);
        owner.defineObject(0, {0, 2});
        owner.defineText(0, "kept?", 8, win::kWritable);
        WinClient client;
        client.write(0x33_code, win_freeze_command{});
        // Twenty plain outputs take 0 to 19, so point 20 is the control point of sub-group 1. It
        // is on before the restart and has only 0x01 left after it, as its state is not kept.
        win_do_request take{.control = win::kControlOn, .point = 20};
        client.write(0x62_code, win_output_command{.list = &take});
        EXPECT_NE(counters()[3].frozenAt, 0U);
        EXPECT_TRUE(digitalOutputs()[20].on());
    });

    restartConfiguration();
    startWin();
    EXPECT_EQ(digitalInputs()[3].status, 0x00);
    EXPECT_EQ(digitalOutputs()[3].status, 0x81);
    EXPECT_EQ(digitalOutputs()[20].status, 0x01);
    EXPECT_EQ(counters()[3].frozenCount, 9U);
    EXPECT_EQ(counters()[3].frozenAt, 0U);
    EXPECT_EQ(objects()[0].status, 0x01);
    // The ranges and value buffers belonged to the heap of the earlier run, so a kept pointer
    // would lead into memory that is no longer theirs.
    EXPECT_EQ(objects()[0].digitalInputs.ranges.get(), nullptr);
    EXPECT_EQ(generics()[0].status, 0x01U);
    EXPECT_EQ(generics()[0].value.buffer(), nullptr);
    EXPECT_EQ(generics()[0].output.buffer(), nullptr);
}

TEST(WinBarrier, DpasWaitForTheDefinitionsAndOwnersForTheDpas)
{
    WinSetup setup{.owners = {owning({.digitalOutputs = 4}), owning({.generics = 2})}, .expectedDpas = 2};
    setup.subGroups = {{2, 0, 1}};
    startWin(setup);
    WinClient plainOwner(Kind::dca, 0), definer(Kind::dca, 1), first(Kind::dpa), second(Kind::dpa), bystander;
    bystander.listen(0x1002_code);
    const auto running = [&] { return std::array{plainOwner.idle(), definer.idle(), first.idle(), second.idle()}; };
    const auto define = [&](std::uint32_t point) {
        definer.start([=](win_handle& handle) {
            win_generic_definition definition{point, GenericType::uint8};
            EXPECT_EQ(win_write(&handle, win::kDefineGenericData, &definition), 0);
        });
    };
    const auto ready = [](win_handle& handle) { EXPECT_EQ(win_write(&handle, win::kDpaReady, nullptr), 0); };

    // The first of the two definitions returns at once. The second completes the set: it releases
    // the DPAs but holds the definer in its write, because owners wait until both expected DPAs
    // are ready.
    define(0);
    EXPECT_THAT(running(), ElementsAre(false, true, false, false));
    define(1);
    EXPECT_THAT(running(), ElementsAre(false, false, true, true));
    first.start(ready);
    EXPECT_THAT(running(), ElementsAre(false, false, false, true));
    second.run(ready);
    EXPECT_THAT(running(), ElementsAre(true, true, true, true));

    // Sub-group number 2 gives two control points behind the four outputs, reported as one event
    // from point 4 with count 2.
    const std::vector<Heard> controlPoints = bystander.takeHeard();
    ASSERT_EQ(controlPoints.size(), 1U);
    EXPECT_EQ(controlPoints[0].code, 0x9002_code);
    EXPECT_EQ(controlPoints[0].as().point, 4U);
    EXPECT_EQ(controlPoints[0].as().count(), 2);

    first.run(ready);
    EXPECT_THAT(errorLog(), HasSubstr("Extra DPA RDY: PID "));
}

TEST(WinBarrier, AfterAFailOverNewClientsWaitForThoseOfTheStandby)
{
    startWin(twoOwners(), kStateRedundant);
    WinClient redundancy, other;
    redundancy.listen(0x0007_code);
    other.write(win::kFailOverRequest);
    redundancy.write(win::kSystemActive, win_system_request{"REDU", 1});
    EXPECT_THAT(redundancy.takeHeardCodes(), ElementsAre(0x2F07_code, 0x2807_code, 0x1007_code));
    EXPECT_EQ(systemRecord().state.value(), win::CcuState::active);

    // The new owner waits until both clients opened before the switch have closed. One of them is
    // not enough.
    WinClient late(Kind::dca, 0);
    redundancy.close();
    EXPECT_FALSE(late.idle());
    other.close();
    EXPECT_TRUE(late.idle());
}

} // namespace
} // namespace korva::test
