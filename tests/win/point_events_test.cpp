#include "tests/win/points.h"

namespace korva::test {
namespace {

class WinEvents : public testing::Test {
protected:
    bool started = (startWin(everyType()), true);
    PointOwner owner;
    WinClient client;
};

TEST_F(WinEvents, InitialisingReplacesStatusAndValueSilently)
{
    client.listen(0x0001_code);
    owner.write(0x0101_code, win_event_data{0x0012, 1, 0, 5});
    owner.write(0x0101_code, win_event_data{0x0092, 2, 0, 0});
    owner.write(0x4104_code, win_event_data{0x1234, 3, 77, -2});
    owner.write(0x2005_code, win_multi_point_data{.status = 0x0002, .first = 10, .count = 9, .value = 7});

    EXPECT_EQ(digitalInputs()[1].status, 0x92);
    EXPECT_EQ(digitalInputs()[2].status, 0x12);
    EXPECT_EQ(analogInputs()[3].status, 0x1234);
    EXPECT_EQ(analogInputs()[3].value, -2);
    EXPECT_EQ(analogInputs()[3].time, 77U);
    for (std::uint32_t point = 0; point < 20; ++point)
        EXPECT_EQ(analogOutputs()[point].value, point >= 10 && point < 19 ? 7 : 0) << point;
    EXPECT_THAT(client.takeHeard(), IsEmpty());
}

TEST_F(WinEvents, AChangeSetsTheValueOrAddsToACount)
{
    owner.change(Type::digitalOutput, 1, 4);
    owner.change(Type::counter, 1, -2);
    owner.change(Type::counter, 1, 3);
    owner.write(0x4204_code, win_event_data{0, 1, 500, 10});
    owner.write(0x0204_code, win_event_data{0, 1, 600, 0x12345});

    EXPECT_EQ(digitalOutputs()[1].status, 0x81);
    EXPECT_EQ(counters()[1].count, 1U);
    EXPECT_EQ(analogInputs()[1].value, 0x2345);
    EXPECT_EQ(analogInputs()[1].time, 500U);

    client.listen(0x0206_code);
    EXPECT_EQ(owner.change(Type::statistics, 1, 1), 0);
    EXPECT_THAT(client.takeHeardCodes(), ElementsAre(0x0206_code));
}

TEST_F(WinEvents, EachFlagEventChangesItsFlagOnly)
{
    const struct {
        win_code set, clear;
        int flag;
    } cases[] = {{0x0A04_code, 0x0B04_code, 0x01}, {0x0C04_code, 0x0D04_code, 0x02}, {0x0E04_code, 0x0F04_code, 0x04},
                 {0x0804_code, 0x0904_code, 0x20}, {0x1404_code, 0x1304_code, 0x40}, {0x0501_code, 0x0601_code, 0x20}};
    client.listen(0x0001_code);
    client.listen(0x0004_code);
    for (const auto& [set, clear, flag] : cases) {
        owner.write(win::code(Event::initPoint, win::typeOf(set)), win_event_data{0x7F, 5});
        owner.write(clear, win_event_data{.point = 5});
        owner.write(set, win_event_data{.point = 5});
        const std::vector<Heard> heard = client.takeHeard();
        ASSERT_EQ(heard.size(), 2U);
        EXPECT_EQ(heard[0].as().status, 0x7F & ~flag) << number(clear);
        EXPECT_EQ(heard[1].as().status, 0x7F) << number(set);
    }
}

TEST_F(WinEvents, RangesCoverExactlyTheirPointsAndStayInsideTheTable)
{
    EXPECT_EQ(owner.write(0x9404_code, win_event_data::range(4, 4)), 0);
    EXPECT_EQ(owner.write(0x8B04_code, win_event_data::range(5, 0)), 0);
    EXPECT_EQ(owner.write(0x8B04_code, win_event_data::range(5, 16)), 0x1900);
    EXPECT_EQ(owner.write(0x8B04_code, win_event_data::range(0xFFFFFFFF, 3)), 0x1900);
    EXPECT_EQ(owner.write(0x2004_code, win_multi_point_data{.first = 5, .count = 16}), 0x1900);
    EXPECT_EQ(owner.write(0x0801_code, win_event_data{}), 0x1200);
    EXPECT_EQ(owner.change(Type::analogInput, 20, 1), 0x1900);
    for (std::uint32_t point = 0; point < 10; ++point)
        EXPECT_EQ(analogInputs()[point].status, point >= 4 && point < 8 ? 0x41 : 0x01) << point;

    EXPECT_EQ(owner.write(0x8C0A_code, win_generic_event_data{.point = 1, .count = 2}), 0);
    EXPECT_THAT((std::array{+generics()[0].status, +generics()[1].status, +generics()[2].status}),
                ElementsAre(0, 2, 2));
}

TEST_F(WinEvents, ADevicesLossOfCommunicationIsToldOnce)
{
    client.listen(0x0006_code);
    owner.write(0x0E06_code, win_event_data{.point = 1});
    owner.write(0x0E06_code, win_event_data{.point = 1});
    EXPECT_EQ(owner.write(0x8E06_code, win_event_data::range(0, 3)), 0x1500);
    EXPECT_EQ(owner.write(0x8F06_code, win_event_data::range(2, 2)), 0);
    EXPECT_EQ(owner.write(0x8E06_code, win_event_data::range(2, 2)), 0);
    EXPECT_THAT(client.takeHeardCodes(), ElementsAre(0x0E06_code, 0x8E06_code));
    EXPECT_EQ(devices()[0].status, 0x01);
    EXPECT_EQ(devices()[3].status, 0x04);
}

TEST_F(WinEvents, CommunicationGoesWithTheLastPathAndReturnsWithTheFirst)
{
    const struct {
        win_code path;
        std::uint16_t reported;
        int status;
        std::vector<win_code> heard;
    } steps[] = {{0x1B06_code, 0x08, 0x09, {0x1B06_code}},
                 {0x1B06_code, 0x08, 0x09, {}},
                 {0x1C06_code, 0x10, 0x1D, {0x8E06_code, 0x1C06_code}},
                 {0x1B06_code, 0x10, 0x11, {0x8F06_code, 0x1B06_code}}};
    client.listen(0x0006_code);
    for (const auto& step : steps) {
        EXPECT_EQ(owner.write(step.path, win_event_data::range(0, 2, step.reported)), 0);
        EXPECT_EQ(devices()[1].status, step.status);
        EXPECT_EQ(client.takeHeardCodes(), step.heard);
    }
    EXPECT_EQ(owner.write(0x1B06_code, win_event_data::range(1, 2, 0x08)), 0x1500);
}

TEST_F(WinEvents, DevicesCountUntilTheyAreCleared)
{
    for (const std::uint32_t device : {0, 1}) {
        for (const auto& [code, value] :
             {std::pair{0x1806_code, 10}, {0x1806_code, 5}, {0x1906_code, 2}, {0x1A06_code, 1}})
            owner.write(code, win_event_data{.point = device, .value = value});
    }
    const auto row = [](int device) {
        const win_statistics_record& record = devices()[device];
        return std::array<std::uint32_t, 4>{record.status, record.transactions, record.retries, record.failures};
    };
    EXPECT_EQ(client.write(0xF6_code, be32(4)), 0x1900);
    EXPECT_EQ(client.write(0xF6_code, be32(0)), 0);
    EXPECT_THAT(row(0), ElementsAre(1, 0, 0, 0));
    EXPECT_THAT(row(1), ElementsAre(1, 15, 2, 1));
    EXPECT_EQ(client.write(0xF6_code), 0);
    EXPECT_THAT(row(1), ElementsAre(1, 0, 0, 0));
}

TEST_F(WinEvents, AnObjectRecoversOnlyAfterAllItsMembers)
{
    owner.defineObject(0, {0, 1});
    owner.defineObject(1, {1, 2}, {3, 1}, {4, 2});
    for (const auto& [spoil, recover] : {std::pair{Event::offLine, Event::onLine},
                                         {Event::restartDetected, Event::restartComplete},
                                         {Event::lossOfCommunication, Event::restoredCommunication}}) {
        const win_code recoverBoth = win::ranged(win::code(recover, Type::complexObject));
        owner.write(win::ranged(win::code(spoil, Type::complexObject)), win_event_data::range(0, 2));
        owner.write(win::code(spoil, Type::analogInput), win_event_data{.point = 5});
        EXPECT_EQ(owner.write(recoverBoth, win_event_data::range(0, 2)), 0x2900);
        EXPECT_NE(objects()[0].status, 0x21);

        owner.write(win::code(recover, Type::analogInput), win_event_data{.point = 5});
        EXPECT_EQ(owner.write(recoverBoth, win_event_data::range(0, 2)), 0);
        EXPECT_EQ(objects()[1].status, 0x21);
    }
}

TEST_F(WinEvents, AnObjectsEventBringsThoseOfItsMembersFirst)
{
    owner.defineObject(0, {0, 2});
    client.listen(0x0201_code);
    client.listen(0x0209_code);
    win_co_list_entry members[] = {win_co_list_entry::of(0x0201_code, win_event_data{.point = 1, .value = 1}), {}};
    const auto list = static_cast<std::int32_t>(toAddress(members));
    EXPECT_EQ(owner.change(Type::complexObject, 0, list), 0);
    EXPECT_THAT(client.takeHeardCodes(), ElementsAre(0x0201_code, 0x0209_code));
    EXPECT_TRUE(digitalInputs()[1].on());

    members[0].code = 0x020F_code;
    EXPECT_EQ(owner.change(Type::complexObject, 0, list), 0x0F00);
    client.write(0x59_code, win_co_command{0});
    client.takeHeard();
    EXPECT_EQ(owner.change(Type::complexObject, 0, list), 0);
    EXPECT_THAT(client.takeHeard(), IsEmpty());
}

TEST_F(WinEvents, DefinitionsStayInsideTheTables)
{
    const win_member_range beyond{19, 2};
    const win_complex_record description{.counters = {&beyond, 1}};
    EXPECT_EQ(owner.write(0x3209_code, win_co_definition{0, &description}), 0x1900);
    EXPECT_EQ(owner.write(0x330A_code, win_generic_definition{3, GenericType::uint8}), 0x1900);
    EXPECT_EQ(owner.write(0x330A_code, win_generic_definition{0, GenericType::text, 0, 0x40, 0, 0x80000004}), 0x0D00);
    EXPECT_EQ(client.write(0x330A_code, win_generic_definition{0, GenericType::uint8}), 0x0C00);
    EXPECT_EQ(objects()[0].status | generics()[0].status, 0U);
}

TEST_F(WinEvents, GenericValuesMustFitTheirPoint)
{
    owner.defineText(0, "12345678", 8, 0xC0);
    const win_generic_record& point = generics()[0];
    EXPECT_EQ(point.status, 0xE1U);
    EXPECT_EQ(point.output.buffer(), point.value.buffer() + 8);

    EXPECT_EQ(owner.write(0x020A_code, textData(0, "123456789")), 0x2B00);
    EXPECT_EQ(owner.write(0x010A_code, win_generic_event_data{.status = 4, .type = GenericType::uint8}), 0x2A00);
    EXPECT_EQ(point.status, 0xE1U);
    EXPECT_EQ(textOf(point.value, 8), "12345678");

    win_generic_event_data shorter = textData(0, "abc");
    shorter.time = 99;
    EXPECT_EQ(owner.write(0x420A_code, shorter), 0);
    EXPECT_EQ(textOf(point.value, 8), std::string("abc\0\0\0\0\0", 8));
    EXPECT_EQ(point.time, 99U);
}

TEST(WinGenericValues, AreComparedAndCopiedByTheirType)
{
    for (std::uint16_t type = 0; type <= 28; ++type) {
        const int expected = type == 0 || type == 28 ? 0x2A00 : 0x080E4440 >> type & 1;
        EXPECT_EQ(q926_IsVariableData(GenericType{type}), expected) << type;
    }

    char mine[] = "abcd";
    win_generic_value a = win_generic_value::at(mine);
    const win_generic_value b = win_generic_value::at("abXY");
    EXPECT_EQ(q926_generic_is_equal(a, b, GenericType::text, 2), 1);
    EXPECT_EQ(q926_generic_is_equal(a, b, GenericType::text, 3), 0);
    EXPECT_EQ(q926_generic_is_equal(a, b, GenericType::uint32, 0), 0);
    EXPECT_EQ(q926_generic_is_equal(a, {}, GenericType::text, 1), -1);
    EXPECT_EQ(q926_generic_copy(&a, b, GenericType::text, 3), 0);
    EXPECT_STREQ(mine, "abXd");
}

} // namespace
} // namespace korva::test
