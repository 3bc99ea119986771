/*
 * Checks the life of a handle: opening, reading, holding and answering commands, and closing in
 * good order or by the end of its task. A requester writes a command, the owner reads it, may put
 * it aside and take it up again, and answers it once; the tests interrupt this path at different
 * places and look at who gets which answer. Many compare the heap before and after, so handles
 * opened in between have to be closed or reopened first. Work on a handle goes through `run`, or
 * through `start` where the call has to wait while the test goes on.
 */
#include "tests/support/configuration.h"
#include "tests/support/kernel.h"
#include "tests/support/process.h"
#include "tests/win/points.h"

#include <optional>

namespace korva::test {
namespace {

// This is 0x62. An acknowledgement puts 0x15 above that byte and a refusal 0x16, which gives the
// 0x1562 and 0x1662 expected in the answers below.
constexpr win_code kOperate = win::code(Command::output, Type::digitalOutput);

TEST(WinRecords, HaveTheLayoutThatApplicationsShare)
{
    const win_message message{{}, 0x1562_code, 0x01020304, Ptr32<void>::at(0x05060708), 0x090A, "NAME"};
    // `bit_cast` compiles only if both sizes agree, so it fixes the 24 bytes of the record as well
    // as their order. Numbers are stored with the high byte first, and a pointer takes four bytes.
    EXPECT_THAT((std::bit_cast<std::array<std::uint8_t, 24>>(message)),
                ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0x15, 0x62, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 'N', 'A', 'M', 'E'));
    const auto range = win_event_data::range(0x01020304, 0x0506, 0x0708);
    // The third argument of `range` lands at the front and the second behind four zero bytes, so
    // the order of the arguments is not that of the fields.
    EXPECT_THAT((std::bit_cast<std::array<std::uint8_t, 14>>(range)),
                ElementsAre(7, 8, 1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 0, 0));

    // Violations here stop the build. Some of these offsets, such as 38 and 26, are not multiples
    // of four, so a layout with ordinary padding would not meet them.
    static_assert(offsetof(win_poe_block, generic) + offsetof(win_poe_block::Generic, value) == 20);
    static_assert(offsetof(win_generic_event_data, type) == 36 && offsetof(win_generic_request, next) == 32);
    static_assert(offsetof(win_generic_record, output) == 38 && offsetof(win_generic_record, bufferLength) == 62);
    static_assert(offsetof(win_complex_record, counters) == 18 && offsetof(win_complex_record, analogInputs) == 26);
    static_assert(offsetof(win_time_output, start) == 24 && offsetof(win_time_output, origin) == 48);
}

TEST(WinOpen, WaitsUntilWinRuns)
{
    loadConfiguration();
    // The configuration is loaded but WIN is not started, so the open inside this client has to
    // wait. It must neither fail nor return during the pause.
    WinClient early;
    pause_p(100);
    EXPECT_FALSE(early.idle());
    startWin();
    EXPECT_TRUE(eventually([&] { return early.idle(); }, 10));
}

TEST(WinOpen, RefusalsLeaveNothingBehind)
{
    startWin(twoOwners());
    const std::uint32_t before = heapInUse();
    win_handle handle{};
    // The setup has the owners 0 and 1, so 2 is the first number without one.
    EXPECT_EQ(win_open(&handle, Kind::dca, 2), 0x0C00);
    EXPECT_EQ(win_open(&handle, Kind{4}), 0x1000);
    EXPECT_EQ(heapInUse(), before);
    // A handle whose open was refused counts as not open, for a write as well as for a close.
    EXPECT_EQ(win_write(&handle, win::kDpaReady, nullptr), 0x2800);
    EXPECT_EQ(win_close(&handle), 0x2800);
}

TEST(WinOpen, RunsOutOfNamesAndGetsThemBack)
{
    startWin(twoOwners());
    // 256 names can be in use at once. The next open is refused until one handle, here from the
    // middle, gives its name back.
    std::array<win_handle, 256> handles{};
    for (win_handle& handle : handles)
        ASSERT_EQ(win_open(&handle, Kind::other), 0);
    win_handle extra{};
    EXPECT_EQ(win_open(&extra, Kind::other), 0x0100);
    EXPECT_EQ(win_close(&handles[100]), 0);
    EXPECT_EQ(win_open(&extra, Kind::other), 0);
}

TEST(WinRead, PollsOrWaits)
{
    startWin(twoOwners());
    WinClient client;
    // The two results differ: 0x0680 means that nothing was there on a poll, 0x0681 that the
    // waiting time ran out.
    EXPECT_EQ(ticksTakenBy([&] { EXPECT_EQ(client.read(win::kPoll).result, 0x0680); }), 0U);
    EXPECT_EQ(ticksTakenBy([&] { EXPECT_EQ(client.read(25).result, 0x0681); }), 25U);
}

TEST(WinRead, HeldCommandsComeBackInOrderAndReachTheirOwnSenders)
{
    startWin(twoOwners());
    WinClient owner(Kind::dca), first, second;
    win_do_request a = pulse(1), b = pulse(2);
    first.write(kOperate, win_output_command{.list = &a});
    second.write(kOperate, win_output_command{.list = &b});

    owner.run([&](win_handle& handle) {
        win_code code{};
        void* data = nullptr;
        std::uint32_t entry = 0, tag = 0;
        // Nothing has been put aside yet, which a resume reports in the same way as a poll of an
        // empty exchange.
        EXPECT_EQ(win_ack_hold(&handle, win::Hold::resume, &entry, &tag), 0x0680);
        for (tag = 1; tag <= 2; ++tag) {
            EXPECT_EQ(win_read(&handle, win::kPoll, &code, &data), 0);
            // A second command cannot be read while the first is neither answered nor put aside.
            // The refused read leaves the second one in the exchange for the next round.
            EXPECT_EQ(win_read(&handle, win::kPoll, &code, &data), 0x0E00);
            // Both words belong to the caller: they are stored with the command and handed back by
            // the resume. Here they carry the address of the entry and the number of the round.
            entry = toAddress(data);
            EXPECT_EQ(win_ack_hold(&handle, win::Hold::hold, &entry, &tag), 0);
        }
        EXPECT_EQ(win_ack_hold(&handle, win::Hold{3}, &entry, &tag), 0x2800);

        for (const WinClient* sender : {&first, &second}) {
            EXPECT_EQ(win_ack_hold(&handle, win::Hold::resume, &entry, &tag), 0);
            // With tag 1 the other command is still aside, but the resumed one is pending, hence
            // 0x0E00. With tag 2 nothing is aside any more, and that is reported first, hence
            // 0x0680.
            EXPECT_EQ(win_ack_hold(&handle, win::Hold::resume, &entry, &tag), tag == 1 ? 0x0E00 : 0x0680);
            win_originator originator{};
            // Asks who sent the pending command. The answer has to follow the resumed command and
            // not the one read last.
            EXPECT_EQ(win_write(&handle, 0xA2_code, &originator), 0);
            EXPECT_EQ(originator.name, sender->name());
            // `code` still comes from the last read, which is good enough because both commands
            // have the same code. One is acknowledged and one refused, so that mixed-up senders
            // would show.
            win_write(&handle, tag == 1 ? win::ack(code) : win::nack(code), fromAddress<void>(entry));
        }
    });
    EXPECT_THAT(answersTo(first), ElementsAre(Answer{0x1562_code, {1}}));
    EXPECT_THAT(answersTo(second), ElementsAre(Answer{0x1662_code, {2}}));
}

TEST(WinHold, OnlyAPendingCommandCanBePutAside)
{
    startWin(twoOwners());
    WinClient owner(Kind::dca), client;
    // Putting a command aside may take memory, but after the answer nothing of it may remain.
    const std::uint32_t before = heapInUse();
    win_do_request entry = pulse(1);
    win_output_command command{.list = &entry};
    client.write(kOperate, command);
    EXPECT_EQ(command.replyCount, 1);

    owner.run([&](win_handle& handle) {
        win_code code{};
        void* data = nullptr;
        std::uint32_t wordA = 0, wordB = 0;
        EXPECT_EQ(win_ack_hold(&handle, win::Hold::hold, &wordA, &wordB), 0x2800) << "before any command";
        ASSERT_EQ(win_read(&handle, win::kPoll, &code, &data), 0);
        EXPECT_EQ(win_ack_hold(&handle, win::Hold::hold, &wordA, &wordB), 0);
        EXPECT_EQ(win_ack_hold(&handle, win::Hold::hold, &wordA, &wordB), 0x2800) << "once it is aside";
        EXPECT_EQ(win_ack_hold(&handle, win::Hold::resume, &wordA, &wordB), 0);
        // The resume made the command pending again, so it can be answered like one just read.
        // After that both a hold and a second answer are refused.
        EXPECT_EQ(win_write(&handle, win::ack(code), data), 0);
        EXPECT_EQ(win_ack_hold(&handle, win::Hold::hold, &wordA, &wordB), 0x2800) << "once it is answered";
        EXPECT_EQ(win_ack_hold(&handle, win::Hold::resume, &wordA, &wordB), 0x0680);
        EXPECT_EQ(win_write(&handle, win::ack(code), data), 0x0302);
    });
    EXPECT_THAT(answersTo(client), ElementsAre(Answer{0x1562_code, {1}}));
    EXPECT_EQ(heapInUse(), before);
}

TEST(WinHold, ACloseThatFailsLeavesNoCommandToAnswerAgain)
{
    startWin(twoOwners());
    WinClient owner(Kind::dca), client;
    win_do_request entry = pulse(1);
    win_output_command command{.list = &entry};
    client.write(kOperate, command);

    owner.run([&](win_handle& handle) {
        win_code code{};
        void* data = nullptr;
        std::uint32_t wordA = 0, wordB = 0;
        ASSERT_EQ(win_read(&handle, win::kPoll, &code, &data), 0);
        ASSERT_EQ(win_ack_hold(&handle, win::Hold::hold, &wordA, &wordB), 0);
        // Somebody else has taken the handle's exchange away, so the close cannot end it.
        ASSERT_EQ(delete_x(handle.context->exchange), p2vStatus::ok);
        // Only the high byte is compared. Although the close fails, it has already refused the
        // command that was aside, so afterwards there is nothing to resume and an answer gets
        // 0x0302.
        EXPECT_EQ(win_close(&handle) >> 8, 0x05);
        EXPECT_EQ(win_ack_hold(&handle, win::Hold::resume, &wordA, &wordB), 0x0680);
        EXPECT_EQ(win_write(&handle, win::ack(code), data), 0x0302);
    });
    // One refusal and no acknowledgement: the late answer from the owner did not get through as a
    // second one.
    EXPECT_THAT(answersTo(client), ElementsAre(Answer{0x1662_code, {1}}));
}

TEST(WinRead, AnOwnerThatCommandsDoesNotMistakeTheAnswerForACommand)
{
    startWin(twoOwners());
    WinClient commanding(Kind::dca, 0);
    PointOwner other(1);
    win_do_request entry = pulse(12);
    commanding.write(kOperate, win_output_command{.list = &entry});
    EXPECT_EQ(commanding.read(1).code, 0x1562_code);
    // The answer leaves nothing pending on this handle. Had it been taken for a command, this read
    // would give 0x0E00 instead of finding the exchange empty.
    EXPECT_EQ(commanding.read().result, 0x0680);
}

TEST(WinAnswer, IsSentOnce)
{
    startWin(twoOwners());
    WinClient owner(Kind::dca), client;
    client.listen(win::code(Event::pointOperation, Type::digitalOutput));
    win_do_request entry = pulse(1);
    client.write(kOperate, win_output_command{.list = &entry});
    owner.acknowledge();
    // The command is no longer pending after the first answer, so this one is refused and sends
    // neither an answer nor a point operation event.
    EXPECT_EQ(owner.write(0x1562_code, entry), 0x0302);
    // This answer code belongs to another command. It is accepted with 0, yet the counts below
    // show that nothing reaches the client.
    EXPECT_EQ(owner.write(0x1512_code), 0);
    EXPECT_EQ(answersTo(client).size(), 1U);
    EXPECT_EQ(client.takeHeard().size(), 1U);
}

TEST(WinAnswer, CarriesTheCommandsOwnDataWhateverTheOwnerHandsBack)
{
    WinSetup setup = twoOwnersWithLockGroup(4);
    setup.timings = {{5, 5}}; // WIN makes the outputs time outputs, and frees what it made at the answer.
    startWin(setup);
    WinClient owner(Kind::dca), client;
    const std::uint32_t before = heapInUse();

    // `foreign` is what the owner hands back instead of the data it was given. The answers still
    // have to name the points 1 and 2 and not 6.
    win_do_request output = pulse(1), grouped = pulse(2), foreign = pulse(6);
    client.write(kOperate, win_output_command{.list = &output});
    EXPECT_EQ(owner.write(win::ack(owner.read().code), foreign), 0);
    client.write(win::kGroupOutput, win_group_output_command{.owner = 7, .list = &grouped});
    EXPECT_EQ(owner.write(win::nack(owner.read().code), foreign), 0);
    EXPECT_THAT(answersTo(client), ElementsAre(Answer{0x1562_code, {1}}, Answer{0x16F2_code, {2}}));

    // The same group is used again after a refusal that came with the wrong data. The command
    // reaches the owner only if that answer released the group.
    client.write(win::kGroupOutput, win_group_output_command{.owner = 7, .list = &grouped});
    EXPECT_EQ(owner.read().result, 0) << "the group stayed busy";
    // An answer without any data is matched to the pending command in the same way, and what WIN
    // made for it is freed, as the heap shows below.
    EXPECT_EQ(owner.write(win::ack(0xF2_code)), 0);
    EXPECT_EQ(answersTo(client).size(), 1U);
    EXPECT_EQ(heapInUse(), before);
}

TEST(WinAnswer, ToARequesterThatReadsNothingWaitsForRoomWithoutHoldingUpTheOwner)
{
    startWin(twoOwnersWithLockGroup(1));
    WinClient owner(Kind::dca), client, other;
    client.listen(win::code(Event::pointOperation, Type::digitalOutput));
    win_do_request grouped = pulse(0), second = pulse(1), closing = pulse(1);
    client.write(win::kGroupOutput, win_group_output_command{.owner = 7, .list = &grouped});
    client.write(kOperate, win_output_command{.list = &second});
    client.stopReading();

    // Both answers succeed for the owner although the client takes none. WIN keeps them for later
    // delivery.
    for (int answer = 0; answer < 2; ++answer) {
        const Received command = owner.read();
        EXPECT_EQ(owner.write(win::ack(command.code), command.data), 0);
    }
    EXPECT_EQ(client.takeHeard().size(), 2U) << "the answers are carried out at once";
    // It could take no answer, so it can post no command: what WIN keeps for it stays bounded.
    win_do_request third = pulse(1);
    // The refused command must keep its list, so that the requester still has its entries and can
    // send them again.
    win_output_command refused{.list = &third};
    EXPECT_EQ(client.write(kOperate, refused), 0x0305);
    EXPECT_EQ(refused.list.get(), &third);
    EXPECT_EQ(owner.read().result, 0x0680) << "a command reached the owner";
    win_do_request another = pulse(1);
    other.write(kOperate, win_output_command{.list = &another});
    owner.acknowledge();
    EXPECT_THAT(answersTo(other), ElementsAre(Answer{0x1562_code, {1}})) << "the owner was held up";
    EXPECT_EQ(owner.close(), 0);

    // The owner's handle is closed by now, so the kept answers cannot depend on it. They come in
    // the order in which they were given.
    std::vector<win_code> answers;
    for (const Received& answer : client.readAgain())
        answers.push_back(answer.code);
    EXPECT_THAT(answers, ElementsAre(0x15F2_code, 0x1562_code)) << "each exactly once, also after the owner's close";

    // An answer that still waits for room when its requester closes goes with the handle.
    WinClient successor(Kind::dca);
    const std::uint32_t before = heapInUse();
    {
        WinClient leaving(Kind::other);
        // `closing` is declared outside this block, so the entry outlives the handle that sent it.
        // The answer below comes while `leaving` takes nothing, and the close then has to drop it.
        leaving.write(kOperate, win_output_command{.list = &closing});
        leaving.stopReading();
        successor.acknowledge();
        EXPECT_EQ(leaving.close(), 0);
    }
    EXPECT_EQ(heapInUse(), before);
}

TEST(WinClose, AnAnswerToAClosedRequesterReachesNobodyElse)
{
    WinSetup setup = twoOwners();
    setup.timings = {{5, 5}};
    startWin(setup);
    WinClient owner(Kind::dca), client;
    const std::uint32_t before = heapInUse();

    win_do_request entries[] = {pulse(1), pulse(2)};
    // With the timings each entry reaches the owner as a time output of its own. One command
    // therefore takes two answers here, and the requester closes between them.
    client.write(kOperate, win_output_command{.list = linked(entries)});
    owner.acknowledge();
    // Closing and opening in one go gives the new handle the best chance to get what belonged to
    // the old one. It has to get nothing, not even the acknowledgement of the first entry.
    client.run([](win_handle& handle) {
        EXPECT_EQ(win_close(&handle), 0);
        EXPECT_EQ(win_open(&handle, Kind::other), 0);
    });
    const Received command = owner.read();
    EXPECT_EQ(owner.write(win::ack(command.code), command.data), 0x0301);
    EXPECT_THAT(answersTo(client), IsEmpty());
    EXPECT_EQ(heapInUse(), before);
}

TEST(WinClose, ARequesterMayFreeWhatItSentOnceItHasClosed)
{
    startWin(twoOwners());
    WinClient owner(Kind::dca), client;
    auto* entries = static_cast<win_do_request*>(korva::malloc(2 * sizeof(win_do_request)));
    entries[0] = pulse(1);
    entries[1] = pulse(2);
    entries[0].next = &entries[1];
    client.write(kOperate, win_output_command{.list = entries});
    EXPECT_EQ(client.close(), 0);
    // From here on the entries are gone, so WIN may neither read nor write them. The owner still
    // finds the command, and its answer ends with 0x0301 because nobody is left to receive it.
    korva::free(entries);
    const Received command = owner.read();
    EXPECT_EQ(owner.write(win::ack(command.code), command.data), 0x0301);
}

/// Closes an owner's handle and opens it again, so that the heap is as it was.
void closeAndReopen(WinClient& owner, unsigned dca = 0)
{
    owner.run([dca](win_handle& handle) {
        EXPECT_EQ(win_close(&handle), 0);
        EXPECT_EQ(win_open(&handle, Kind::dca, dca), 0);
    });
}

TEST(WinClose, AnOwnerLeavesEachOfItsCommandsWithOneNackFromWin)
{
    startWin(twoOwnersWithLockGroup(1));
    WinClient owner(Kind::dca), client;
    const std::uint32_t before = heapInUse();
    // One command for each state that a close can meet: put aside, read but unanswered, and still
    // in the exchange.
    win_do_request held = pulse(3), pending = pulse(0), unread = pulse(2);
    client.write(kOperate, win_output_command{.list = &held});
    client.write(win::kGroupOutput, win_group_output_command{.owner = 7, .list = &pending});
    client.write(kOperate, win_output_command{.list = &unread});
    owner.read();
    owner.run([](win_handle& handle) {
        std::uint32_t word = 0;
        EXPECT_EQ(win_ack_hold(&handle, win::Hold::hold, &word, &word), 0);
    });
    owner.read();

    closeAndReopen(owner);
    // The refusals come in the order in which the commands were sent, whatever state each was in.
    EXPECT_THAT(answersTo(client),
                ElementsAre(Answer{0x1662_code, {3}}, Answer{0x16F2_code, {0}}, Answer{0x1662_code, {2}}));
    EXPECT_EQ(owner.read().result, 0x0680) << "the successor got a command of its predecessor";
    // The request comes from owner 8, while the output was sent for owner 7. A group that was
    // still busy would turn it down.
    EXPECT_EQ(client.write(win::kGetGroupOwnership, win_group_ownership{1, 0, 8}), 0) << "the group is still busy";
    EXPECT_EQ(heapInUse(), before);
}

/// An owner whose task is deleted, or whose entry function returns, without closing, is closed as by `win_close`.
TEST(WinClose, AnOwnerThatEndsWithoutClosingIsClosedForIt)
{
    startWin(twoOwnersWithLockGroup(1));
    WinClient client, configuring;
    const std::uint32_t before = heapInUse();
    // Leaves the first command aside and the second pending. It has to wait without limit, because
    // the second kind of owner below calls it before the client has written anything.
    const auto takeCommands = [](win_handle& handle) {
        std::uint32_t word = 0;
        win_code code{};
        void* data = nullptr;
        EXPECT_EQ(win_read(&handle, win::kForever, &code, &data), 0);
        EXPECT_EQ(win_ack_hold(&handle, win::Hold::hold, &word, &word), 0);
        EXPECT_EQ(win_read(&handle, win::kForever, &code, &data), 0);
    };
    std::optional<WinClient> deleted;
    bool opened = false, toReturn = false;
    const struct {
        std::function<void()> open, end;
    } endings[] = {
        {[&] { deleted.emplace(Kind::dca); },
         [&] {
             deleted->run(takeCommands);
             deleted.reset();
         }},
        {[&] {
             opened = toReturn = false;
             startProcess("RTRN", 100, [&] {
                 win_handle handle{};
                 // The handle lives on the stack of this process and is not closed before the
                 // function returns, so it disappears together with the stack.
                 opened = win_open(&handle, Kind::dca, 0) == 0;
                 takeCommands(handle);
                 while (!toReturn)
                     pause_p(1);
             });
             while (!opened)
                 pause_p(1);
         },
         [&] {
             toReturn = true;
             // The name is gone only once the process has really ended. Without this wait the
             // checks could run before the close that is made for it.
             while (os::taskNameToId("RTRN") != os::TaskId::none)
                 pause_p(1);
         }},
    };
    for (const auto& ending : endings) {
        ending.open();
        win_do_request held = pulse(3), pending = pulse(0), unread = pulse(2);
        win_result asked = -1;
        std::uint8_t block = 0;
        win_config_request request{.point = 1, .length = 1, .block = &block};
        client.write(kOperate, win_output_command{.list = &held});
        client.write(win::kGroupOutput, win_group_output_command{.owner = 7, .list = &pending});
        // This write returns only with its answer, so it is started and not run. It joins the
        // queue between the pending command and the unread one, and the end of the owner has to
        // release it with 0x1100.
        configuring.start([&](win_handle& handle) { asked = win_write(&handle, win::kGetConfig, &request); });
        client.write(kOperate, win_output_command{.list = &unread});
        ending.end();

        EXPECT_THAT(answersTo(client),
                    ElementsAre(Answer{0x1662_code, {3}}, Answer{0x16F2_code, {0}}, Answer{0x1662_code, {2}}));
        EXPECT_TRUE(configuring.idle());
        EXPECT_EQ(asked, 0x1100);
        EXPECT_EQ(client.write(win::kGetGroupOwnership, win_group_ownership{1, 0, 8}), 0) << "the group is still busy";

        // With no owner left, WIN refuses the output itself. It must not be queued for the
        // successor that opens next.
        win_do_request late = pulse(1);
        client.write(kOperate, win_output_command{.list = &late});
        EXPECT_THAT(answersTo(client), ElementsAre(Answer{0x1662_code, {1}})) << "an output after the end";
        {
            WinClient successor(Kind::dca);
            EXPECT_EQ(successor.read().result, 0x0680) << "the successor got a command of its predecessor";
            // Closed before the heap is compared, since an open handle takes memory of its own.
            EXPECT_EQ(successor.close(), 0);
        }
        EXPECT_EQ(heapInUse(), before);
    }
}

/// A requester that ends without closing is closed as by `win_close`: nothing is written back into what it left,
/// and answers kept for it go with it.
TEST(WinClose, ARequesterThatEndsWithoutClosingIsClosedForIt)
{
    startWin(twoOwners());
    WinClient owner(Kind::dca);
    const std::uint32_t before = heapInUse();
    for (const bool answeredFirst : {false, true}) {
        bool written = false, toReturn = false;
        startProcess("RQST", 100, [&] {
            win_handle handle{};
            // Handle, entries and command all lie on the stack of the process. Once it has
            // returned, any write into them would hit memory that is no longer theirs.
            win_do_request entries[2] = {pulse(1), pulse(2)};
            entries[0].next = &entries[1];
            win_output_command command{.list = entries};
            ASSERT_EQ(win_open(&handle, Kind::other), 0);
            written = win_write(&handle, kOperate, &command) == 0;
            // Fills the requester's own exchange until a send fails, so the owner's answer finds
            // no room and has to be kept for it.
            const win_message unread{.code = win::code(Event::dataChange, Type::digitalInput)};
            while (send_x_timeout(handle.context->exchange, toMessage(unread), os::kNoWait) == p2vStatus::ok) {
            }
            while (!toReturn)
                pause_p(1);
        });
        while (!written)
            pause_p(1);
        const Received command = owner.read();
        // In the second round the answer is given while the requester still lives, so it is kept
        // and then dropped at the end. In the first round it comes after the end and gets 0x0301.
        if (answeredFirst) {
            EXPECT_EQ(owner.write(win::ack(command.code), command.data), 0) << "kept for the requester";
        }
        toReturn = true;
        while (os::taskNameToId("RQST") != os::TaskId::none)
            pause_p(1);
        if (!answeredFirst) {
            EXPECT_EQ(owner.write(win::ack(command.code), command.data), 0x0301);
        }
        EXPECT_EQ(heapInUse(), before) << "answered first: " << answeredFirst;
    }
}

TEST(WinClose, ARequesterDeletedWhileItWaitsToReadIsClosedForIt)
{
    startWin(twoOwners());
    WinClient owner(Kind::dca);
    const std::uint32_t before = heapInUse();
    bool written = false;
    const Pid requester = startProcess("RQSD", 100, [&] {
        win_handle handle{};
        win_do_request entry = pulse(1);
        win_output_command command{.list = &entry};
        ASSERT_EQ(win_open(&handle, Kind::other), 0);
        written = win_write(&handle, kOperate, &command) == 0;
        win_code code{};
        // The task is deleted inside this read, so the call does not return, and neither the
        // handle nor the entry is given up in an orderly way.
        void* data = nullptr;
        std::ignore = win_read(&handle, win::kForever, &code, &data);
    });
    while (!written)
        pause_p(1);
    // Gives the requester time to get from its write into the waiting read before it is deleted.
    pause_p(5);
    delete_p(requester);
    const Received command = owner.read();
    EXPECT_EQ(owner.write(win::ack(command.code), command.data), 0x0301);
    EXPECT_EQ(heapInUse(), before);
    // A new handle has to work normally afterwards, with an answer of its own and nothing left
    // over from the deleted one.
    WinClient next;
    win_do_request entry = pulse(2);
    next.write(kOperate, win_output_command{.list = &entry});
    owner.acknowledge();
    EXPECT_EQ(next.read(1).result, 0);
}

TEST(WinClose, TheCommandInProgressIsRefusedWhateverItsKind)
{
    WinSetup setup = twoOwners();
    setup.timings = {{5, 5}}; // The owner's outputs become time outputs that WIN makes.
    startWin(setup);
    WinClient owner(Kind::dca), client;
    const std::uint32_t before = heapInUse();

    win_do_request output = pulse(1);
    win_ao_request setPoint{.value = 5, .point = 2};
    std::uint8_t counters[3] = {0b1};
    win_output_command outputs{.list = &output}, setPoints{.list = &setPoint};
    win_freeze_command freeze{.points = counters}, clear{.points = counters};
    // `answered` is the address that the answer has to carry: the list for outputs and set points,
    // but the array of points for freeze and clear, not the command around it.
    const struct {
        win_code code;
        void* command;
        void* answered;
    } rows[] = {
        {kOperate, &outputs, &output},
        {0x65_code, &setPoints, &setPoint},
        {0x33_code, &freeze, counters},
        {0x43_code, &clear, counters},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(client.write(row.code, row.command), 0);
        EXPECT_EQ(owner.read().result, 0);
        closeAndReopen(owner);
        const Received answer = client.read(1);
        EXPECT_EQ(answer.code, win::nack(row.code));
        EXPECT_EQ(answer.data, row.answered);
        // The close may refuse a command only once, so a further read has to run into its time
        // limit.
        EXPECT_EQ(client.read(1).result, 0x0681) << "a second answer to " << testing::PrintToString(row.code);
    }

    // Whoever asks for a device's configuration waits inside the write.
    win_result asked = -1;
    // Started and not run, because the write does not return until the owner has closed. `block`
    // and `request` can live inside it for the same reason.
    client.start([&](win_handle& handle) {
        std::uint8_t block = 0;
        win_config_request request{.point = 1, .length = 1, .block = &block};
        asked = win_write(&handle, win::kGetConfig, &request);
    });
    EXPECT_EQ(owner.read(win::kForever).result, 0);
    closeAndReopen(owner);
    EXPECT_TRUE(client.idle());
    EXPECT_EQ(asked, 0x1100);
    EXPECT_EQ(heapInUse(), before);
}

TEST(WinClose, EndsEveryKindOfRegistration)
{
    startWin(twoOwners());
    PointOwner owner;
    WinClient client, other;
    // Taken with the client open but not yet registered for anything. The handle is closed and
    // opened again before the comparison, so a difference would come from a registration or from
    // the user information.
    const std::uint32_t before = heapInUse();

    client.listen(0x0001_code);
    client.listen(0x0201_code);
    client.listen(0x4201_code);
    client.write(win::kFreezeEnable, client.listener());
    client.run([&](win_handle& handle) {
        const std::uint8_t points[3] = {0b101};
        const win_priority_request request{client.listener().callback, client.listener().userWord, points};
        const win_userinfo user = loggedUserInfo("ann", "COM1");
        EXPECT_EQ(win_priority_enable(&handle, Type::digitalInput, &request), 0);
        EXPECT_EQ(win_set_userinfo(&handle, &user), 0);
        EXPECT_EQ(win_close(&handle), 0);
        EXPECT_EQ(win_open(&handle, Kind::other), 0);
    });
    EXPECT_EQ(heapInUse(), before);

    // The force and the freeze give any registration that was left over something to report.
    other.write(0x51_code, win_force_request{0, 1});
    other.write(0x31_code, win_freeze_command{});
    EXPECT_THAT(client.takeHeard(), IsEmpty());
}

TEST(WinUser, IsKeptWithTheHandleAndLentForOneWrite)
{
    startWin(twoOwners());
    // Static because the callback below is turned into a plain function pointer, which cannot
    // capture anything.
    static win_handle handle;
    ASSERT_EQ(win_open(&handle, Kind::other), 0);
    // Without user information on the handle there are no flags to set.
    EXPECT_EQ(win_userinfo_setflags(&handle, 4), -1);

    win_userinfo user{.flags = 4};
    EXPECT_EQ(win_set_userinfo(&handle, &user), 0);
    // Logging also needs a port task name, which is still empty. Once it is set, the result is 5:
    // the 4 given above and the 1 that logging adds.
    EXPECT_EQ(win_enable_logging(&handle), -1);
    user.portTaskName[0] = 'P';
    win_set_userinfo(&handle, &user);
    EXPECT_EQ(win_enable_logging(&handle), 5);

    static std::string seen;
    win_enable_request spy{+[](std::uint32_t, win_code, void*) { seen = handle.userinfo->userName; }};
    win_write(&handle, win::reportEnable(0x0007_code), &spy);
    win_userinfo borrowed = loggedUserInfo("bob", "");
    // The callback runs during this write and sees "bob". Afterwards the handle has its own user
    // again, recognisable by the flags 5.
    EXPECT_EQ(win_write_ui(&handle, win::kFailOverRequest, nullptr, &borrowed), 0);
    EXPECT_EQ(seen, "bob");
    EXPECT_EQ(handle.userinfo->flags, 5U);
}

TEST(WinWrite, SurvivesEveryCodeWithoutDataAndWithPointsOutOfRange)
{
    WinSetup setup = everyType();
    setup.lockGroups = {{1, 0, 2}};
    setup.subGroups = {{1, 4, 2}};
    startWin(setup);
    WinClient client;
    client.run([](win_handle& handle) {
        for (unsigned bits = 0; bits <= 0xFFFF; ++bits) {
            const win_code code{static_cast<std::uint16_t>(bits)};
            const win_result result = win_write(&handle, code, nullptr);
            // The low four bits of a code are the type. Values above 10 name none, so 0x0F00 is
            // the only result allowed for them.
            ASSERT_TRUE((bits & 0xF) <= 10 || result == 0x0F00) << bits;

            std::array<std::uint8_t, 48> farAway;
            // Read as a number, these bytes give a very large positive point, far beyond any
            // table.
            farAway.fill(0x7F);
            const Command command = win::commandOf(code);
            // The buffer goes only to events and to forces. A command such as an output holds the
            // address of a list, and these bytes would be taken for one.
            const bool forcing = (command == Command::force || command == Command::unforce) && (bits & 0xF) != 7;
            if ((command == Command::none || forcing) && !win::isAnswer(code))
                win_write(&handle, code, farAway.data());
        }
    });
    // A code that is good for listening need not be good for writing: 0x0001 can be registered
    // for, but it is refused here.
    EXPECT_EQ(client.write(0x0001_code, win_event_data{}), 0x0F00);
    EXPECT_EQ(client.write(0x3001_code, win_event_data{}), 0x0F00);
    EXPECT_EQ(client.write(0xBA_code, win_event_data{}), 0x0F00);
    EXPECT_EQ(client.write(0x35_code, win_freeze_command{}), 0);
}

} // namespace
} // namespace korva::test
