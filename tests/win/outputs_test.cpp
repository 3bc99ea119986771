#include "foundation/time/clock.h"
#include "tests/support/kernel.h"
#include "tests/win/points.h"

namespace korva::test {
namespace {

TEST(WinOutputs, AreSortedSplitByOwnerAndEachPartAnswered)
{
    startWin(twoOwners());
    WinClient first(Kind::dca, 0), second(Kind::dca, 1), client;
    client.listen(0x1E02_code);
    win_do_request entries[] = {pulse(7), pulse(3, 1), pulse(25), pulse(3, 2), pulse(12)};
    win_output_command command{.list = linked(entries)};
    EXPECT_EQ(client.write(0x62_code, command), 0);
    EXPECT_EQ(command.replyCount, 3);
    EXPECT_EQ(command.list.get(), nullptr);
    EXPECT_EQ(client.takeHeard().size(), 4U);

    EXPECT_EQ(first.acknowledge().data, &entries[1]);
    const Received refused = second.read();
    second.write(win::nack(refused.code), refused.data);
    EXPECT_THAT(answersTo(client),
                ElementsAre(Answer{0x1662_code, {25}}, Answer{0x1562_code, {3, 3, 7}}, Answer{0x1662_code, {12}}));
}

TEST(WinOutputs, WaitASecondForAnOwnerToOpen)
{
    startWin(twoOwners());
    WinClient client;
    win_ao_request entries[] = {{.value = -5, .point = 1}, {.point = 11}, {.point = 20}};
    win_output_command command{.list = linked(entries)};
    client.start([&](win_handle& handle) { EXPECT_EQ(win_write(&handle, 0x65_code, &command), 0); });
    pause_p(900);
    PointOwner late(0);
    EXPECT_NEAR(ticksTakenBy([&] { client.run([](win_handle&) {}); }), 1000, 5);

    EXPECT_EQ(command.replyCount, 3);
    EXPECT_EQ(analogOutputs()[1].requestedValue, -5);
    EXPECT_THAT(answersTo<win_ao_request>(client),
                ElementsAre(Answer{0x1565_code, {1}}, Answer{0x1665_code, {11}}, Answer{0x1665_code, {20}}));
}

TEST(WinOutputs, ThatNobodyHasRoomForAreRefusedOrHandedBack)
{
    startWin(twoOwners());
    WinClient client;
    client.run([](win_handle& handle) {
        win_ao_request entry{};
        win_output_command command{};
        const auto request = [&](std::uint32_t point) {
            entry.point = point;
            command = {.list = &entry};
            return win_write(&handle, 0x65_code, &command);
        };
        win_handle owner{};
        ASSERT_EQ(win_open(&owner, Kind::dca, 1), 0);
        while (send_x_timeout(owner.context->exchange, {}, os::kNoWait) == p2vStatus::ok) {
        }
        EXPECT_EQ(ticksTakenBy([&] { EXPECT_EQ(request(10), 0); }), 5000U);
        EXPECT_EQ(command.replyCount, 1);

        for (int answers = 1; answers < 4096; ++answers)
            request(99);
        EXPECT_EQ(request(99) & 0xFF00, 0x0300);
        EXPECT_EQ(command.replyCount, 0);
        EXPECT_EQ(command.list.get(), &entry);
    });
}

TEST(WinOutputs, GenericPointsMustBeWritableAndTheValueMustFit)
{
    startWin(everyType());
    PointOwner owner;
    WinClient client;
    owner.defineText(0, "", 4, win::kWritable);
    owner.defineText(1, "", 4);
    const struct {
        std::uint32_t point;
        std::string_view text;
        win_result result;
        win_code answer;
    } cases[] = {{0, "good", 0, 0x156A_code},
                 {1, "fine", 0x1100, 0x166A_code},
                 {0, "longer", 0x2B00, 0x166A_code},
                 {3, "none", 0, 0x166A_code}};
    for (const auto& row : cases) {
        const win_generic_event_data text = textData(row.point, row.text);
        win_generic_request entry{.point = row.point, .type = text.type, .value = text.value, .length = text.length};
        win_output_command command{.list = &entry};
        EXPECT_EQ(client.write(0x6A_code, command), row.result);
        EXPECT_EQ(command.replyCount, 1);
        EXPECT_THAT(answersTo<win_generic_request>(client), ElementsAre(Answer{row.answer, {row.point}}));
        EXPECT_EQ(textOf(generics()[0].output, 4), "good");
    }
}

TEST(WinOutputs, EachAcknowledgedEntryIsRecordedWithItsOriginator)
{
    startWin(everyType());
    PointOwner owner;
    WinClient client, recorder;
    owner.defineText(0, "", 8, win::kWritable);
    for (const win_code code : {0x3402_code, 0x3405_code})
        recorder.listen(code);
    static std::string text;
    recorder.write(0x341A_code, win_enable_request{+[](std::uint32_t, win_code, void* block) {
                       text = textOf(static_cast<win_poe_block*>(block)->generic.value, 3);
                   }});
    const std::uint32_t before = heapInUse();

    win_do_request digital[] = {pulse(1, 20, 30), pulse(2)};
    win_ao_request analog{.value = -7, .point = 3};
    win_generic_request generic{.type = GenericType::text, .value = win_generic_value::at("hiXX"), .length = 2};
    client.write(0x62_code, win_output_command{.list = linked(digital)});
    client.write(0x65_code, win_output_command{.list = &analog});
    client.write(0x6A_code, win_output_command{.list = &generic});
    const std::vector<Heard> heard = recorder.takeHeard();
    owner.refusing = true;
    client.write(0x65_code, win_output_command{.list = &analog});
    EXPECT_THAT(recorder.takeHeard(), IsEmpty());

    ASSERT_EQ(heard.size(), 3U);
    const auto first = heard[0].as<win_poe_block>();
    EXPECT_EQ(first.status, 0x01);
    EXPECT_EQ(first.point, 1U);
    EXPECT_EQ(first.originator, client.name());
    EXPECT_EQ(first.digital.control, 0x0640);
    EXPECT_EQ(first.digital.offTime, 30U);
    EXPECT_EQ(heard[2].code, 0x3405_code);
    EXPECT_EQ(heard[2].as<win_poe_block>().analogValue, -7);
    EXPECT_EQ(text, std::string("hi\0", 3));
    EXPECT_EQ(heapInUse(), before);
}

WinSetup withTimeOutputs()
{
    WinSetup setup = twoOwners();
    setup.timings = {{100, 40}}; // The second owner has no record.
    return setup;
}

TEST(WinTimeOutputs, AreMadeForOwnersThatWantThemAndUnmadeForTheRequester)
{
    startWin(withTimeOutputs());
    WinClient timed(Kind::dca, 0), untimed(Kind::dca, 1), client;
    const std::uint32_t before = heapInUse();
    const std::uint32_t now = rtc_counter();
    win_do_request entries[] = {pulse(2, 7), pulse(12), pulse(1)};
    win_output_command command{.list = linked(entries)};
    EXPECT_EQ(client.write(0x62_code, command), 0);
    EXPECT_EQ(command.replyCount, 3);

    timed.acknowledge();
    const Received second = timed.read();
    auto& output = *static_cast<win_time_output*>(second.data);
    EXPECT_EQ(second.code, 0x8072_code);
    EXPECT_THAT((std::array{+output.point, +output.onTime, output.start - now, output.end - now}),
                ElementsAre(2, 7, 100, 140));
    output.status = 9;
    timed.write(0x1672_code, output);
    EXPECT_EQ(untimed.acknowledge().code, 0x62_code);

    EXPECT_THAT(answersTo(client),
                ElementsAre(Answer{0x1562_code, {1}}, Answer{0x1662_code, {2}}, Answer{0x1562_code, {12}}));
    EXPECT_EQ(entries[0].status, 9);
    EXPECT_EQ(heapInUse(), before);
}

TEST(WinTimeOutputs, ForAnAbsentOwnerAreRefusedOnce)
{
    startWin(withTimeOutputs());
    WinClient client;
    win_do_request entries[] = {pulse(1), pulse(2), pulse(12)};
    win_output_command command{.list = linked(entries)};
    EXPECT_EQ(client.write(0x62_code, command), 0x0300);
    EXPECT_EQ(command.replyCount, 2);
    EXPECT_THAT(answersTo(client), ElementsAre(Answer{0x1662_code, {1}}, Answer{0x1662_code, {2, 12}}));
    EXPECT_EQ(entries[0].status, 5);
}

TEST(WinFreeze, ReachesTheOwnersOfTheMarkedPointsAndIsAppliedWithEachAnswer)
{
    startWin(twoOwners());
    WinClient first(Kind::dca, 0), second(Kind::dca, 1), client;
    for (const std::uint32_t point : {1, 11, 12})
        first.write(0x0203_code, win_event_data{.point = point, .value = 5});
    client.write(win::kFreezeEnable, client.listener());
    client.listen(0x3003_code);

    std::uint8_t points[3]{};
    win::markPoint(points, 11);
    win_freeze_command command{.points = points};
    EXPECT_EQ(client.write(0x33_code, command), 0);
    EXPECT_EQ(command.replyCount, 1);
    EXPECT_EQ(first.read().result, 0x0680);
    EXPECT_EQ(counters()[11].frozenCount, 0U);

    second.acknowledge();
    EXPECT_EQ(counters()[11].frozenAt, rtc_counter());
    EXPECT_THAT((std::array{+counters()[1].frozenCount, +counters()[11].frozenCount, +counters()[12].frozenCount}),
                ElementsAre(0, 5, 0));
    EXPECT_THAT(client.takeHeardCodes(), ElementsAre(0x33_code, 0x3003_code));
    EXPECT_EQ(client.read().code, 0x1533_code);
}

TEST(WinFreeze, CountsEveryPostingAndIsAppliedEvenWhenRefused)
{
    startWin(everyType());
    PointOwner second(1);
    WinClient client;
    second.refusing = true;
    second.change(Type::digitalInput, 12, 1);
    second.change(Type::analogInput, 12, -3);
    client.listen(0x3109_code);
    for (const win_code code : {0x31_code, 0x34_code, 0x41_code, 0x44_code, 0x49_code}) {
        win_freeze_command command{};
        EXPECT_EQ(client.write(code, command), 0x0301);
        EXPECT_EQ(command.replyCount, 1);
        EXPECT_EQ(client.read(1).code, win::nack(code));
    }
    EXPECT_EQ(digitalInputs()[12].status, 0x41);
    EXPECT_EQ(analogInputs()[12].frozenValue, -3);
    EXPECT_EQ(analogInputs()[12].value, 0);
    EXPECT_THAT(client.takeHeardCodes(), ElementsAre(0x3109_code));

    const std::uint8_t allObjects = 0xFF;
    win_freeze_command byBitMap{7, 0, &allObjects};
    EXPECT_EQ(client.write(0x39_code, byBitMap), 0);
    EXPECT_EQ(byBitMap.replyCount, 0);
}

} // namespace
} // namespace korva::test
