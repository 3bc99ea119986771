/*
 * Checks how forced points behave: which events a force and an unforce send, what the status and
 * value hold afterwards, and what is refused. The `client` forces and listens, while `owner`
 * reports changes or forces from its own side. The steps of a test build on each other, and taking
 * the heard events empties the list, so an expectation covers what happened since the previous
 * take.
 */
#include "foundation/time/clock.h"
#include "tests/win/points.h"

namespace korva::test {
namespace {

class WinForce : public testing::Test {
protected:
    // The comma expression runs `startWin` as a member initialiser. Members are initialised in
    // declaration order, so this one must stay first: the two handles below are opened on a
    // running WIN.
    bool started = (startWin(everyType()), true);
    PointOwner owner;
    WinClient client;
};

TEST_F(WinForce, HoldsTheValueAgainstTheOwnerUntilTheUnforce)
{
    client.listen(0x0004_code);
    const std::uint32_t now = rtc_counter();
    EXPECT_EQ(client.write(0x54_code, win_force_request{2, -100}), 0);
    std::vector<Heard> heard = client.takeHeard();
    ASSERT_EQ(heard.size(), 3U);
    EXPECT_THAT((std::array{heard[0].code, heard[1].code, heard[2].code}),
                ElementsAre(0x0304_code, 0x0204_code, 0x4204_code));
    EXPECT_EQ(heard[0].as().status, 0x11);
    EXPECT_EQ(heard[2].as().time, now);

    // Forcing the same value again sends the force event but no change event, and the owner's 5 is
    // held back without any event.
    client.write(0x54_code, win_force_request{2, -100});
    EXPECT_EQ(owner.change(Type::analogInput, 2, 5), 0);
    EXPECT_THAT(client.takeHeardCodes(), ElementsAre(0x0304_code));

    EXPECT_EQ(client.write(0xD4_code, win_force_request{2}), 0);
    heard = client.takeHeard();
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_EQ(heard[0].code, 0x0404_code);
    EXPECT_EQ(heard[0].as().status, 0x01);
    EXPECT_EQ(heard[0].as().value, -100);
    owner.change(Type::analogInput, 2, 5);
    EXPECT_EQ(analogInputs()[2].value, 5);
}

TEST_F(WinForce, ADigitalPointChangesOnlyWhenItFlips)
{
    owner.change(Type::digitalInput, 1, 1);
    client.listen(0x0201_code);
    // Any value but 0 counts as on, so 7 on a point that is already on sets the forced bit 0x10
    // beside 0x80 and reports no flip.
    client.write(0x51_code, win_force_request{1, 7});
    EXPECT_EQ(digitalInputs()[1].status, 0x91);
    EXPECT_THAT(client.takeHeard(), IsEmpty());
    client.write(0x51_code, win_force_request{1, 0});
    EXPECT_EQ(digitalInputs()[1].status, 0x11);
    EXPECT_THAT(client.takeHeardCodes(), ElementsAre(0x0201_code));
}

TEST_F(WinForce, ACounterReportsTheDifferenceFromEitherSide)
{
    owner.change(Type::counter, 0, 10);
    client.listen(0x0203_code);
    // Events carry the difference, the record the absolute count: 10 to 25 gives 15, back to 10
    // gives -15, then 4 gives -6. The caller's own data keeps its 25.
    win_event_data atOwner{.value = 25};
    owner.write(0x0303_code, atOwner);
    EXPECT_EQ(atOwner.value, 25);
    owner.write(0x0403_code, win_event_data{.value = 10});
    client.write(0x53_code, win_force_request{0, 4});

    std::vector<int> steps;
    for (const Heard& heard : client.takeHeard())
        steps.push_back(heard.as().value);
    EXPECT_THAT(steps, ElementsAre(15, -15, -6));
    EXPECT_EQ(counters()[0].count, 4U);
}

TEST_F(WinForce, TheOwnersForceIsIndependentAndYieldsToWins)
{
    client.write(0x52_code, win_force_request{3, 1});
    client.listen(0x0002_code);
    // 0x99 is on (0x80), the client's force (0x10), the owner's force (0x08) and 0x01. The owner's
    // 0 does not show while the client's 1 holds.
    owner.write(0x0302_code, win_event_data{.point = 3, .value = 0});
    EXPECT_EQ(digitalOutputs()[3].status, 0x99);
    client.write(0xD2_code, win_force_request{3});
    EXPECT_EQ(digitalOutputs()[3].status, 0x89);
    EXPECT_THAT(client.takeHeardCodes(), ElementsAre(0x0302_code));

    owner.write(0x0402_code, win_event_data{.point = 3, .value = 0});
    EXPECT_EQ(digitalOutputs()[3].status, 0x01);
    EXPECT_THAT(client.takeHeardCodes(), ElementsAre(0x0202_code, 0x4202_code, 0x0402_code));
}

TEST_F(WinForce, UnforceAllIsSilent)
{
    client.write(0x55_code, win_force_request{0, 1});
    client.write(0x55_code, win_force_request{19, 1});
    EXPECT_EQ(client.write(0x55_code, win_force_request{20, 1}), 0x1900);
    client.listen(0x0005_code);
    EXPECT_EQ(client.write(0xE5_code), 0);
    // Joining both statuses lets one comparison show that neither point kept its forced bit.
    EXPECT_EQ(analogOutputs()[0].status | analogOutputs()[19].status, 0x01);
    EXPECT_THAT(client.takeHeard(), IsEmpty());
}

TEST_F(WinForce, AnObjectIsForcedAfterItsMembersAndFreedOnlyWithThem)
{
    owner.defineObject(0, {0, 1});
    owner.defineObject(1, {1, 2});
    // The empty second entry ends the list. Point 99 does not exist, so the object itself stays
    // unforced.
    win_co_list_entry members[] = {win_co_list_entry::of(0x51_code, win_force_request{99, 1}), {}};
    EXPECT_EQ(client.write(0x59_code, win_co_command{1, members}), 0x1900);
    EXPECT_EQ(objects()[1].status, 0x21);

    members[0] = win_co_list_entry::of(0x51_code, win_force_request{2, 1});
    EXPECT_EQ(client.write(0x59_code, win_co_command{1, members}), 0);
    EXPECT_EQ(client.write(0x59_code, win_co_command{0}), 0);
    // Member 2 is still forced, so object 1 stays forced. Unforcing all reports the same refusal,
    // yet still frees object 0.
    EXPECT_EQ(client.write(0xD9_code, win_co_command{1}), 0x2900);
    EXPECT_EQ(client.write(0xE9_code), 0x2900);
    EXPECT_EQ(objects()[0].status, 0x21);
    EXPECT_EQ(objects()[1].status, 0x31);

    members[0].code = 0xD1_code;
    EXPECT_EQ(client.write(0xD9_code, win_co_command{1, members}), 0);
    EXPECT_EQ(objects()[1].status, 0x21);
}

TEST_F(WinForce, ARefusedGenericValueLeavesThePointAsItWas)
{
    owner.defineText(0, "abc", 4);
    client.listen(0x000A_code);
    EXPECT_EQ(client.write(0x5A_code, textData(0, "abcdefghijklmnopqrstuvwxyz")), 0x2B00);
    EXPECT_EQ(client.write(0x5A_code, win_generic_event_data{.type = GenericType::uint8}), 0x2A00);
    EXPECT_EQ(owner.write(0x030A_code, textData(0, "abcde")), 0x2B00);
    EXPECT_EQ(generics()[0].status, 0x21U);
    EXPECT_THAT(client.takeHeard(), IsEmpty());
}

TEST_F(WinForce, AGenericValueDiffersFromItsBeginningAndIsReadOnlyToItsLength)
{
    owner.defineText(0, "abc", 64);
    client.listen(0x000A_code);
    client.write(0x5A_code, textData(0, "abc"));
    EXPECT_THAT(client.takeHeardCodes(), ElementsAre(0x030A_code));
    // "ab" is a beginning of "abc", so comparing only the new length would miss this change.
    client.write(0x5A_code, textData(0, "ab"));
    EXPECT_THAT(client.takeHeardCodes(), ElementsAre(0x030A_code, 0x020A_code, 0x420A_code));

    client.write(0xDA_code, textData(0, ""));
    EXPECT_EQ(textOf(client.takeHeard().at(0).as<win_generic_event_data>().value, 2), "ab");
    win_generic_event_data released = textData(0, "xyz");
    // Only "x" counts. The rest of the old "ab" is cleared, not left behind it.
    released.length = 1;
    EXPECT_EQ(owner.write(0x040A_code, released), 0);
    EXPECT_EQ(textOf(generics()[0].value, 3), std::string("x\0\0", 3));
}

} // namespace
} // namespace korva::test
