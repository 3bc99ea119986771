/*
 * Checks the two kinds of output interlock. A lock group admits one momentary operation at a time
 * from its owner and stays busy for the control time after the answer; a sub-group admits outputs
 * from the handle that switched on its control point, one at a time until the answer. A command
 * passes from a client through WIN to the owner's handle, and its answer comes back the same way
 * and starts the release. Several tests let the owner rewrite a command or bypass WIN, to show
 * that the release goes by what was sent. Pauses count towards the control times, so their order
 * and length matter.
 */
#include "tests/win/points.h"

namespace korva::test {
namespace {

constexpr std::uint32_t kMe = 0x111;
constexpr std::uint32_t kYou = 0x222;

/// Points 0 to 3 are lock group 1, and 10 and 11 group 2. Points 3 to 5 are sub-group 1, and 6 and 7 sub-group 2.
WinSetup withGroups()
{
    WinSetup setup = twoOwners();
    // The entries are group number, first point and number of points. Point 3 lies in lock group 1
    // and in sub-group 1, which lets one output run into both interlocks.
    setup.lockGroups = {{1, 0, 4}, {2, 10, 2}};
    setup.subGroups = {{1, 3, 3}, {2, 6, 2}};
    return setup;
}
// Sub-group 1 is switched by this point and sub-group 2 by the next one. With two sub-groups, the
// point after those is refused as a control point with 0x2600.
constexpr std::uint32_t kFirstControlPoint = 20;

win_result claim(WinClient& client, std::int16_t group, std::uint32_t owner)
{
    return client.write(0x42_code, win_group_ownership{group, 0, owner});
}

// The entry is taken by reference because its address travels with the command and comes back in
// the answer. Once the command is accepted, the entry has to live until then.
win_result groupOutput(WinClient& client, win_do_request& entry, std::uint32_t owner = kMe)
{
    return client.write(0xF2_code, win_group_output_command{.owner = owner, .list = &entry});
}

// WIN settles a control point inside the write and announces no answer, which is why the entry may
// be a local here.
win_result control(WinClient& client, std::uint32_t point, std::uint16_t word)
{
    win_do_request entry{.control = word, .point = point};
    win_output_command command{.list = &entry};
    const win_result result = client.write(0x62_code, command);
    EXPECT_EQ(command.replyCount, 0);
    return result;
}

TEST(WinLockGroups, ChangeTheirOwnerWhenAsked)
{
    startWin(withGroups());
    WinClient client;
    client.listen(0x1D02_code);
    EXPECT_EQ(claim(client, 1, 0), 0x1F00);
    for (const std::int16_t group : {-1, 0, 3}) {
        EXPECT_EQ(claim(client, group, kMe), 0x1D00);
        EXPECT_EQ(client.write(0x32_code, win_group_ownership{group}), 0x1D00);
    }
    // A repeated claim by the same owner succeeds but changes nothing, so the two calls give one
    // event.
    EXPECT_EQ(claim(client, 2, kMe), 0);
    EXPECT_EQ(claim(client, 2, kMe), 0);
    EXPECT_THAT(client.takeHeardCodes(), ElementsAre(0x1D02_code));

    win_group_ownership asked{2};
    EXPECT_EQ(client.write(0x32_code, asked), 0);
    EXPECT_EQ(asked.owner, kMe);
}

TEST(WinLockGroups, AreRefusedWhereThereAreNone)
{
    startWin(twoOwners());
    WinClient client;
    win_do_request entry = pulse(0);
    EXPECT_EQ(claim(client, 1, kMe), 0x1C00);
    EXPECT_EQ(groupOutput(client, entry), 0x1C00);
}

TEST(WinLockGroups, TakeOneMomentaryOperationFromTheirOwner)
{
    startWin(withGroups());
    PointOwner owner;
    WinClient client;
    claim(client, 1, kYou);
    win_do_request other = pulse(1);
    // The group belongs to `kYou` and the commands are sent as `kMe`. Only the last entry, which
    // is correct in itself, gets as far as 0x1B00, so the form of a command is judged before its
    // ownership.
    const std::pair<win_do_request, win_result> cases[] = {
        {{.control = win::kControlPulse, .next = &other}, 0x1E00},
        {pulse(4), 0x2000},
        {pulse(kFirstControlPoint), 0x2000},
        {pulse(0x7FFFFFFF), 0x2000},
        {{.control = win::kControlOn}, 0x2100},
        {{.control = win::kControlOff}, 0x2100},
        {{.control = win::kControlTrip, .repeats = 1}, 0x2200},
        {pulse(0), 0x1B00},
    };
    // The pair is copied because the table is const and `groupOutput` needs an entry it can hand
    // over for writing.
    for (auto [entry, result] : cases)
        EXPECT_EQ(groupOutput(client, entry), result);
    EXPECT_THAT(answersTo(client), IsEmpty());
    EXPECT_THAT(owner.commands, IsEmpty());
}

TEST(WinLockGroups, StayBusyForTheControlTimeAfterTheAnswer)
{
    WinSetup setup = withGroups();
    setup.options = win::kGroupsFollowOutputs;
    startWin(setup);
    WinClient owner(Kind::dca, 0), me, you;
    you.listen(0x1F02_code);
    // The two times of `mine` add up to a control time of 300, which starts at the answer and not
    // at the command: the pause of 1000 before the answer uses up none of it. After the answer,
    // 299 is still busy and 301 is free.
    win_do_request mine = pulse(2, 200, 100), yours = pulse(0, 5000), plain = pulse(1);

    EXPECT_EQ(groupOutput(me, mine), 0);
    pause_p(1000);
    EXPECT_EQ(groupOutput(you, yours, kYou), 2);
    EXPECT_EQ(claim(you, 1, kYou), 2);
    owner.acknowledge();
    // A plain output to the same group passes while it is busy, and its answer neither ends nor
    // prolongs the control time that is running.
    EXPECT_EQ(you.write(0x62_code, win_output_command{.list = &plain}), 0);
    owner.acknowledge();
    pause_p(299);
    EXPECT_EQ(groupOutput(you, yours, kYou), 2);
    pause_p(2);
    EXPECT_EQ(groupOutput(you, yours, kYou), 0);

    const auto released = you.takeHeard().at(0).as<win_output_event_data>();
    EXPECT_THAT((std::array<std::uint32_t, 3>{released.point, released.group, released.owner}), ElementsAre(2, 1, kMe));

    const Received refused = owner.read();
    // A refused operation has no control time to wait out: the group is free 1 ms later, although
    // 5000 was asked for.
    owner.write(win::nack(refused.code), refused.data);
    pause_p(1);
    EXPECT_EQ(claim(me, 1, kMe), 0);
    EXPECT_THAT(answersTo(you), ElementsAre(Answer{0x1562_code, {1}}, Answer{0x16F2_code, {0}}));
}

/// An owner may write anything into the entries that it answers; the groups go by what the command asked for.
TEST(WinLockGroups, StayWholeWhateverAnOwnerWritesIntoTheEntriesThatItAnswers)
{
    // The breaker (0) and the disconnector (1) share group 1; a second feeder (4) has group 2. All are the first
    // owner's.
    WinSetup setup = twoOwners();
    setup.lockGroups = {{1, 0, 2}, {2, 4, 2}};
    setup.subGroups = {{1, 6, 2}};
    setup.options = win::kGroupsFollowOutputs;
    startWin(setup);
    WinClient owner(Kind::dca, 0), client;
    claim(client, 1, kMe);
    claim(client, 2, kMe);
    // Answers the next command after overwriting its point and time. With `looped` the entry also
    // points to itself, so that following the list from it would not end.
    const auto answerAs = [&](std::uint32_t point, bool acknowledged, bool looped = false) {
        const Received command = owner.read();
        auto& entry = *static_cast<win_do_request*>(command.data);
        entry.point = point;
        entry.onTime = 0;
        if (looped)
            entry.next = &entry;
        EXPECT_EQ(owner.write(acknowledged ? win::ack(command.code) : win::nack(command.code), command.data), 0);
    };

    // Its control time outlasts both rounds below, so group 1 has to be busy at each check.
    win_do_request breaker = pulse(0, 10'000);
    EXPECT_EQ(groupOutput(client, breaker), 0);
    owner.acknowledge();
    answersTo(client);
    for (const bool acknowledged : {false, true}) {
        win_do_request feeder = pulse(4, 300);
        EXPECT_EQ(groupOutput(client, feeder), 0);
        // The feeder is point 4 in group 2, but its answer names point 0 in group 1 with no time.
        // Going by the answer would free the breaker's group and leave the feeder's busy; both are
        // checked below. The requester does see the rewritten point.
        answerAs(0, acknowledged);
        EXPECT_THAT(answersTo(client), ElementsAre(Answer{acknowledged ? 0x15F2_code : 0x16F2_code, {0}}))
            << "acknowledged " << acknowledged;
        pause_p(acknowledged ? 300 : 1);
        win_do_request disconnector = pulse(1), again = pulse(4);
        EXPECT_EQ(groupOutput(client, disconnector), 2) << "the breaker's control time was cut short";
        EXPECT_EQ(groupOutput(client, again), 0) << "the feeder's group stayed busy";
        answerAs(9, true);
        answersTo(client);
        // Gives group 2 time to become free again, since the next round starts with the feeder.
        pause_p(300);
    }

    // A sub-group that an output entered is free again at its answer, also when the owner moved the entry and looped
    // the list; the requester has its list back as it sent it.
    control(client, kFirstControlPoint, win::kControlOn);
    win_do_request entered = pulse(6);
    client.write(0x62_code, win_output_command{.list = &entered});
    answerAs(2, false, true);
    EXPECT_THAT(answersTo(client), ElementsAre(Answer{0x1662_code, {2}}));
    // Points 6 and 7 share the sub-group, so status 0 here shows that the answer released it.
    // While it is taken, an entry gets 0x2400.
    win_do_request next = pulse(7);
    client.write(0x62_code, win_output_command{.list = &next});
    EXPECT_EQ(next.status, 0);
}

/// A command that another module puts straight into an owner's exchange took no group, so its answer frees none.
TEST(WinLockGroups, StayWholeWhenAnOwnerAnswersACommandThatDidNotComeThroughWin)
{
    startWin(withGroups());
    WinClient owner(Kind::dca, 0), client, intruder;
    claim(client, 1, kMe);
    win_do_request breaker = pulse(0, 10'000);
    EXPECT_EQ(groupOutput(client, breaker), 0);
    owner.acknowledge();
    answersTo(client);

    Xid ownerExchange{}, intruderExchange{};
    // The exchange can be reached only through the context of an open handle, so it is fetched on
    // each handle in turn.
    owner.run([&](win_handle& handle) { ownerExchange = handle.context->exchange; });
    intruder.run([&](win_handle& handle) { intruderExchange = handle.context->exchange; });
    for (const win_code code : {win::kGroupOutput, win::code(Command::timeOutput, Type::digitalOutput)}) {
        win_do_request forged = pulse(0);
        win_time_output made{.point = 0};
        void* data = code == win::kGroupOutput ? static_cast<void*>(&forged) : &made;
        // The message is complete enough to be read and answered as a command, with the intruder
        // as the one to reply to. What it lacks is the passage through WIN, where the group would
        // have been taken.
        const win_message command{.code = code, .replyAddress = number(intruderExchange), .data = data};
        ASSERT_EQ(send_x(ownerExchange, toMessage(command)), p2vStatus::ok);
        const Received read = owner.read();
        EXPECT_EQ(owner.write(win::nack(read.code), read.data), 0);
        EXPECT_EQ(intruder.read().code, win::nack(code)) << "its sender has the answer";
        pause_p(5);
        // Point 1 is in the breaker's group. Had the forged refusal for point 0 freed that group,
        // the pause of 5 would have been enough and this output would be accepted.
        win_do_request disconnector = pulse(1);
        EXPECT_EQ(groupOutput(client, disconnector), 2)
            << "the breaker's control time was cut short by " << number(code);
    }
}

TEST(WinLockGroups, GuardTimeOutputsToo)
{
    WinSetup setup = withGroups();
    setup.timings = {{1, 1}};
    startWin(setup);
    PointOwner owner;
    WinClient client;
    claim(client, 1, kMe);
    win_time_output direct{.control = win::kControlClose, .point = 1, .onTime = 50};
    const auto request = [&](std::uint32_t id) {
        return client.write(0x72_code, win_group_output_command{.owner = id, .list = &direct});
    };
    EXPECT_EQ(request(kMe), 0);
    // Ownership is looked at before business: the group is busy here for both, but the stranger is
    // told 0x1B00 and the owner 2.
    EXPECT_EQ(request(kYou), 0x1B00);
    EXPECT_EQ(request(kMe), 2);
    pause_p(51);

    win_do_request converted = pulse(2, 50);
    EXPECT_EQ(groupOutput(client, converted), 0);
    EXPECT_THAT(answersTo(client), ElementsAre(Answer{0x1572_code, {1}}, Answer{0x15F2_code, {2}}));
    // With the timings set, the owner receives a time output, although the client sent an ordinary
    // group output. The client's answer still carries the code that it sent, 0x15F2.
    EXPECT_EQ(owner.commands.back().code, 0x4072_code);
    EXPECT_EQ(request(kMe), 2);
    pause_p(51);
    EXPECT_EQ(claim(client, 1, kYou), 0);

    // Both points below return 3, but only the first also gets a refusal in the exchange. A
    // requester cannot tell from the result alone whether an answer follows.
    direct.point = kFirstControlPoint;
    EXPECT_EQ(request(kMe), 3);
    EXPECT_THAT(answersTo(client), ElementsAre(Answer{0x1672_code, {kFirstControlPoint}}));
    direct.point = 22;
    EXPECT_EQ(request(kMe), 3);
    EXPECT_THAT(answersTo(client), IsEmpty());
}

TEST(WinLockGroups, AndTheTimeOutputsThatWinMakesOfThemGoByWhatWasSentWhateverTheOwnerRewrites)
{
    WinSetup setup = withGroups();
    setup.timings = {{1, 1}};
    startWin(setup);
    WinClient owner(Kind::dca, 0), client;
    claim(client, 1, kMe);
    // Somewhere valid for the rewritten `origin` to point to. The answer has to carry `grouped`
    // all the same, so WIN may not find its way back through that field.
    win_do_request stray{};
    for (const bool acknowledged : {true, false}) {
        win_do_request grouped = pulse(2, 50);
        EXPECT_EQ(groupOutput(client, grouped), 0);
        const Received command = owner.read();
        auto& made = *static_cast<win_time_output*>(command.data);
        made.point = 9;
        made.onTime = 0;
        made.origin = &stray;
        EXPECT_EQ(owner.write(acknowledged ? win::ack(command.code) : win::nack(command.code), command.data), 0);
        const Received answer = client.read(1);
        EXPECT_EQ(answer.data, &grouped);
        EXPECT_EQ(answer.code, acknowledged ? 0x15F2_code : 0x16F2_code);
        // The control time is the one asked for: 50 ms after an acknowledgement, 1 ms after a refusal.
        pause_p(acknowledged ? 40 : 2);
        // Point 1 shares the group with point 2. After 40 of the 50 ms it is refused as busy; 2 ms
        // after a refusal it is accepted and reaches the owner, which then has to answer it.
        win_do_request next = pulse(1);
        EXPECT_EQ(groupOutput(client, next), acknowledged ? 2 : 0) << "acknowledged " << acknowledged;
        if (!acknowledged)
            owner.acknowledge();
        pause_p(51);
        answersTo(client);
    }
}

TEST(WinGroups, AreFreeAgainWhenWinItselfRefuses)
{
    startWin(withGroups());
    // No owner has a handle open, so the writes succeed and the refusals come from WIN as answers.
    // The second round would get 2 for the group and 0x2400 for the sub-group if the first had
    // left them taken.
    WinClient client;
    claim(client, 1, kMe);
    control(client, kFirstControlPoint + 1, win::kControlOn);
    for (int round = 0; round < 2; ++round) {
        win_do_request locked = pulse(0), controlled = pulse(6);
        EXPECT_EQ(groupOutput(client, locked), 0);
        client.write(0x62_code, win_output_command{.list = &controlled});
        EXPECT_THAT(answersTo(client), ElementsAre(Answer{0x16F2_code, {0}}, Answer{0x1662_code, {6}}));
        EXPECT_EQ(controlled.status, 0);
    }
}

TEST(WinSubGroups, AreTakenAndReleasedThroughTheirControlPoints)
{
    startWin(withGroups());
    WinClient me, you;
    you.listen(0x0002_code);
    EXPECT_EQ(control(me, kFirstControlPoint, win::kControlOn), 0);
    EXPECT_EQ(digitalOutputs()[kFirstControlPoint].status, 0x81);
    // Only the handle that switched the point on can switch it off. Afterwards any handle can take
    // it, as the last line shows.
    EXPECT_EQ(control(you, kFirstControlPoint, win::kControlOff), 0x2C00);
    EXPECT_EQ(control(me, kFirstControlPoint, win::kControlPulse), 0x2F00);
    EXPECT_EQ(control(me, kFirstControlPoint + 2, win::kControlOn), 0x2600);
    EXPECT_EQ(control(me, kFirstControlPoint, win::kControlOff), 0);
    EXPECT_EQ(digitalOutputs()[kFirstControlPoint].status, 0x01);

    std::vector<std::pair<win_code, int>> heard;
    for (const Heard& event : you.takeHeard())
        heard.emplace_back(event.code, event.as().value);
    EXPECT_EQ(heard, (decltype(heard){{0x0202_code, 1}, {0x4202_code, 1}, {0x0202_code, 0}, {0x4202_code, 0}}));
    EXPECT_EQ(control(you, kFirstControlPoint, win::kControlOn), 0);
}

TEST(WinSubGroups, TakeOneOutputAtATimeFromTheirController)
{
    startWin(withGroups());
    WinClient owner(Kind::dca, 0), me, you;
    control(me, kFirstControlPoint, win::kControlOn);
    control(me, kFirstControlPoint + 1, win::kControlOn);

    for (int round = 0; round < 2; ++round) {
        // Point 0 is in no sub-group and 7 is in the second. The first 4 takes sub-group 1 and the
        // second 4 finds it taken, so the command gets two answers: a refusal for {4} and an
        // acknowledgement for {0, 4, 7}.
        win_do_request mine[] = {pulse(0), pulse(4), pulse(4), pulse(7)}, yours = pulse(5);
        win_output_command command{.list = linked(mine)};
        EXPECT_EQ(me.write(0x62_code, command), 0);
        EXPECT_EQ(command.replyCount, 2);
        EXPECT_EQ(mine[2].status, 0x2400);
        you.write(0x62_code, win_output_command{.list = &yours});
        EXPECT_EQ(yours.status, 0x2300);

        // Point 3 is free in its lock group but not in its sub-group, which the 4 above still
        // holds, so a group output is turned away too.
        win_do_request meanwhile = pulse(3);
        EXPECT_EQ(groupOutput(me, meanwhile), 0x2400);
        owner.acknowledge();
        EXPECT_THAT(answersTo(me), ElementsAre(Answer{0x1662_code, {4}}, Answer{0x1562_code, {0, 4, 7}}));
        EXPECT_THAT(answersTo(you), ElementsAre(Answer{0x1662_code, {5}}));
    }
    // Nobody has claimed the lock group, and an unclaimed group accepts the output. It also shows
    // that the last answer released the sub-group.
    win_do_request unowned = pulse(3);
    EXPECT_EQ(groupOutput(me, unowned), 0);
}

TEST(WinSubGroups, AControlPointAmongOtherEntriesBringsThemAllBack)
{
    startWin(withGroups());
    PointOwner owner;
    WinClient client;
    control(client, kFirstControlPoint, win::kControlOn);
    // The control point in the middle returns the whole list as one refusal in its original order,
    // though the entries around it would pass alone. Its own switching on is not undone.
    win_do_request entries[] = {pulse(4), {.control = win::kControlOn, .point = kFirstControlPoint + 1}, pulse(0)};
    win_output_command command{.list = linked(entries)};
    EXPECT_EQ(client.write(0x62_code, command), 0);
    EXPECT_EQ(command.replyCount, 1);
    EXPECT_THAT(answersTo(client), ElementsAre(Answer{0x1662_code, {4, kFirstControlPoint + 1, 0}}));
    EXPECT_TRUE(digitalOutputs()[kFirstControlPoint + 1].on());

    // Accepted only because the returned list did not leave sub-group 1 taken by its first entry.
    win_do_request again = pulse(4);
    client.write(0x62_code, win_output_command{.list = &again});
    EXPECT_THAT(answersTo(client), ElementsAre(Answer{0x1562_code, {4}}));
}

} // namespace
} // namespace korva::test
