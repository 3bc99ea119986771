/*
 * Runs the sample application against WIN and checks its points and its answers to commands. The
 * fixture loads the sample configuration, starts WIN on it, and only then activates the
 * application. The tests write commands as a requester or look straight at the tables, so they see
 * both the answer code and what a command did to the points.
 */
#include "tests/support/configuration.h"
#include "tests/win/points.h"

extern "C" const korva::proc_desc* const korvaApplications[];

namespace korva::test {
namespace {

class SampleApplication : public testing::Test {
protected:
    SampleApplication()
    {
        loadSampleConfiguration();
        startWin();
        SpawnAndActivate(korvaApplications[0]);
        // Gives the application time to bring up its points before a test looks.
        pause_p(1);
    }
};

TEST_F(SampleApplication, BringsPointsOfEveryTypeOnLine)
{
    // An empty table has to fail here, since all_of alone would pass it.
    const auto onLine = [](auto records) {
        return !records.empty() && std::ranges::all_of(records, [](auto& record) { return record.status & 1; });
    };
    EXPECT_TRUE(onLine(digitalInputs()) && onLine(digitalOutputs()) && onLine(counters()) && onLine(analogInputs()));
    EXPECT_TRUE(onLine(analogOutputs()) && onLine(devices()) && onLine(objects()) && onLine(generics()));
    EXPECT_EQ(textOf(generics()[0].value, 8), "Feeder 1");
    pause_p(5000);
    EXPECT_EQ(counters()[1].count, 10U);
    EXPECT_TRUE(digitalInputs()[5].on());
}

TEST_F(SampleApplication, CarriesOutCommandsOrSaysWhyNot)
{
    WinClient client(Kind::dpa);
    win_do_request trip{.control = win::kControlTrip};
    // The requester takes the group under number 7, the same owner that the output command names.
    client.write(win::kGetGroupOwnership, win_group_ownership{1, 0, 7});
    client.write(win::kGroupOutput, win_group_output_command{.owner = 7, .list = &trip});
    EXPECT_EQ(client.read(1).code, 0x15F2_code);
    EXPECT_FALSE(digitalInputs()[0].on());
    EXPECT_EQ(counters()[0].count, 1U);

    // Point 0 takes its value and point 1 refuses 16, so the one answer for the list is 0x1665
    // instead of 0x1565, while the first value still reaches the analog input.
    win_ao_request setPoints[] = {{.value = 10500, .point = 0}, {.value = 16, .point = 1}};
    client.write(0x65_code, win_output_command{.list = linked(setPoints)});
    EXPECT_EQ(client.read(1).code, 0x1665_code);
    EXPECT_THAT((std::array{+setPoints[0].status, +setPoints[1].status}), ElementsAre(0, 2));
    EXPECT_EQ(analogInputs()[0].value, 10500);

    win_generic_request current{.point = 1, .type = GenericType::uint32, .value = win_generic_value::of(be32(900))};
    client.write(0x6A_code, win_output_command{.list = &current});
    EXPECT_EQ(client.read(1).code, 0x156A_code);
    EXPECT_EQ(generics()[1].value.as<be32>(), 900U);

    std::uint8_t put = 42, got = 0;
    EXPECT_EQ(client.write(win::kPutConfig, win_config_request{.point = 1, .length = 1, .block = &put}), 0);
    EXPECT_EQ(client.write(win::kGetConfig, win_config_request{.point = 1, .length = 1, .block = &got}), 0);
    EXPECT_EQ(got, 42);
}

/// One requester that reads nothing must cost neither it nor any other requester an answer.
TEST_F(SampleApplication, AnswersEveryRequesterWhileOneOfThemReadsNothing)
{
    WinClient deaf(Kind::dpa), other(Kind::dpa);
    deaf.stopReading();
    // The answer to the first write takes up this one place, so the second write is refused at
    // once and its list gets no answer later.
    EXPECT_EQ(deaf.read().result, 0) << "which leaves room for one answer";
    win_ao_request last{.value = 10500, .point = 0}, unanswerable{.value = 10600, .point = 0},
        heard{.value = 11000, .point = 0};
    EXPECT_EQ(deaf.write(0x65_code, win_output_command{.list = &last}), 0);
    EXPECT_EQ(deaf.write(0x65_code, win_output_command{.list = &unanswerable}), 0x0305)
        << "with no room for its answer";
    EXPECT_EQ(other.write(0x65_code, win_output_command{.list = &heard}), 0);
    EXPECT_EQ(other.read(2000).code, 0x1565_code) << "the sample stopped serving";
    EXPECT_EQ(analogInputs()[0].value, 11000);

    std::vector<win_code> answers;
    for (const Received& answer : deaf.readAgain())
        answers.push_back(answer.code);
    EXPECT_THAT(answers, ElementsAre(0x1565_code)) << "exactly once";
}

} // namespace
} // namespace korva::test
