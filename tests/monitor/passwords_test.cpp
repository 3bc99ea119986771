#include "monitor/security/passwords.h"

#include "foundation/config/system_pointers.h"
#include "foundation/database/tables.h"
#include "foundation/executive/partition.h"
#include "foundation/executive/process.h"
#include "foundation/support/base64.h"
#include "foundation/support/file.h"
#include "foundation/system/error_log.h"
#include "monitor/security/default_users.h"
#include "monitor/security/login.h"
#include "monitor/security/password_text.h"
#include "monitor/security/stored_table.h"
#include "monitor/security/user_management.h"
#include "os/network.h"
#include "tests/support/board.h"
#include "tests/support/console.h"
#include "tests/support/shell.h"
#include "tests/support/user_events.h"
#include "tests/support/users.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

constexpr char kFile[] = "/tffs0/Q935SHAD";
constexpr char kReset[] = "pivrodax";
/// From Python: hashlib.pbkdf2_hmac("sha256", b"Secret-1", b"saltsal\0", 10000), and that salt.
constexpr char kCredential[] = "XWftZOLXUjWE2i+Rda0gglyLwmeqOfgTjRYNeYHFzSs=c2FsdHNhbAA=";

std::string lineOf(const std::string& name)
{
    return name + ":" + kCredential + ":\n";
}

std::string textOf(const char* table)
{
    return std::string(fieldText(tableContent(table)));
}

class Passwords : public testing::Test {
    Board board_;
};

TEST(Base64, FollowsTheStandardVectorsAndRefusesOtherTexts)
{
    for (const auto& [plain, text] : std::vector<std::pair<std::string, std::string>>{
             {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xFE", "+//+"}}) {
        EXPECT_EQ(base64_encode(bytesOf(plain)), text);
        EXPECT_THAT(base64_decode(text).value(), testing::ElementsAreArray(bytesOf(plain)));
    }
    for (const char* text : {"Zm9vYmF", "Zm9*", "Z===", "Z=9v"})
        EXPECT_FALSE(base64_decode(text)) << text;
}

TEST_F(Passwords, AStoredHashVerifiesOnlyItsOwnUserAndPassword)
{
    EXPECT_EQ(J685_Password_Verify("bobby", "Secret-1"), kNoPasswordFile);
    putFile(kFile, "bob:short:\nno colon\n" + lineOf("bobby"));

    EXPECT_EQ(J685_Password_Verify("bobby", "Secret-1"), kPasswordMatches);
    EXPECT_EQ(J685_Password_Verify("bobby", "Secret-2"), kPasswordWrong);
    EXPECT_EQ(J685_Password_Verify("bob", "Secret-1"), kPasswordWrong);
    EXPECT_EQ(J685_Password_Verify("", "Secret-1"), kPasswordWrong);

    std::string stored(56, '?');
    EXPECT_EQ(J685_Password_Get("bob", stored.data(), &stored[44]), -1);
    EXPECT_EQ(AE_Password_Get("bobby", stored.data(), &stored[44]), 0);
    EXPECT_EQ(stored, kCredential);
}

TEST_F(Passwords, AFailedFetchGoesToTheErrorLogOrForTheInstallerToTheConsole)
{
    loadConfiguration("", {userTable({"bob"})});
    std::string stored(56, '?');
    EXPECT_EQ(outputOf([&] { EXPECT_EQ(J685_Password_Get(nullptr, stored.data(), &stored[44]), -1); }), "");
    EXPECT_EQ(outputOf([&] { EXPECT_EQ(AE_Password_Get(nullptr, stored.data(), &stored[44]), -1); }),
              "AE_Password_Get: NULL username\n");

    std::string logged;
    for (auto* record = fromAddress<kernel_error_rec>(systemPointer(kSysErrorLog)); record; record = record->next)
        logged += fieldText(record->text);
    EXPECT_THAT(logged, HasSubstr("J685_Password_Get: NULL username"));
    EXPECT_THAT(logged, testing::Not(HasSubstr("AE_")));
}

TEST_F(Passwords, ARebuildKeepsWhoStaysAndNotesWhoCameAndWent)
{
    const std::string longest(22, 'x');
    loadConfiguration("", {userTable({"alice", "", "bob", longest})});
    putFile(kFile, lineOf("bob") + lineOf("carol") + lineOf(longest));

    ASSERT_EQ(J685_Create_Password_Table(), 0);
    const std::string file = fileContent(kFile).value();
    EXPECT_THAT(file, MatchesRegex("alice:.{43}=.{11}=:\n.*"));
    EXPECT_EQ(file.substr(64), lineOf("bob") + lineOf(longest));
    EXPECT_EQ(textOf(kPasswordStore), file);
    EXPECT_EQ(J685_Password_Verify("alice", kReset), kPasswordMatches);
    EXPECT_EQ(textOf(kUserChangeTable), "1:\nalice:Created\ncarol:Deleted\n");

    J685_korvaUserMnmt("CONSOLE", "%s");
    EXPECT_THAT(takeUserEvents(), testing::ElementsAre("10 %s CONSO alice", "11 %s CONSO carol"));

    ASSERT_EQ(J685_Create_Password_Table(), 0);
    J685_korvaUserMnmt(nullptr, nullptr);
    EXPECT_THAT(takeUserEvents(), testing::IsEmpty());
    EXPECT_EQ(textOf(kUserChangeTable), "0:\nalice:Created\ncarol:Deleted\n");
}

TEST_F(Passwords, ARebuildCopesWithTablesOfAnotherLength)
{
    loadConfiguration("", {userTable({"alice", "bob"})});
    ASSERT_EQ(storeTable(kPasswordStore, 63, lineOf("bob")), DB_OK);
    ASSERT_EQ(storeTable(kUserChangeTable, 4, "0:\n"), DB_OK);
    putFile(kFile, lineOf("bob"));

    ASSERT_EQ(AE_Create_Password_Table(), 0);
    restartConfiguration();
    EXPECT_EQ(tableContent(kPasswordStore).size(), 64 + 62 + 1);
    EXPECT_EQ(textOf(kPasswordStore), fileContent(kFile));
    EXPECT_EQ(textOf(kUserChangeTable), "1:\nalice:Created\n");
}

TEST_F(Passwords, LoadingSeveralPartitionsRebuildsWhereTheUsersAre)
{
    loadConfiguration("partitions 2", {userTable({"bob"})});
    putFile(kFile, lineOf("bob") + lineOf("carol"));
    const auto image = configurationImage("partitions 2", {userTable({"alice", "bob"})});
    putFile("/tffs0/two.shx", make_config::toSRecords(image));

    EXPECT_EQ(runCommand("sc /tffs0/two.shx").value, 0);
    EXPECT_THAT(runCommand("dir").output, HasSubstr("Velmoris Partition:2"));
    const std::string file = fileContent(kFile).value();
    EXPECT_EQ(file.substr(64), lineOf("bob"));
    EXPECT_EQ(J685_Password_Verify("alice", kReset), kPasswordMatches);
    // Found from the first partition, as at start-up.
    EXPECT_EQ(textOf(kPasswordStore), file);
    const std::string changes = "alice:Created\ncarol:Deleted\n";
    EXPECT_EQ(textOf(kUserChangeTable), "0:\n" + changes);
    EXPECT_EQ(tableContent(kUserChangeTable).size(), changes.size() + 4);
    EXPECT_THAT(takeUserEvents(),
                testing::ElementsAre("13 tester TEST", "10 tester TEST alice", "11 tester TEST carol"));
}

TEST_F(Passwords, ARebuildFromWithinAnotherPartitionFindsTheUsersAndLeavesTheCallerWhereItWas)
{
    make_config::Table users = userTable({"bob"});
    users.partition = 1;
    loadConfiguration("partitions 2", {users});
    putFile(kFile, lineOf("bob"));

    // As an application that starts something in each partition in turn.
    p2vLibInit();
    nodeID_p_Override_Take();
    nodeID_p_Override(1, os::taskIdSelf());
    EXPECT_EQ(J685_Create_Password_Table(), 0);
    EXPECT_EQ(nodeId_p(), 0);
    EXPECT_FALSE(tableExists(kPasswordStore));
    nodeID_p_Override(2, os::taskIdSelf());
    EXPECT_EQ(textOf(kPasswordStore), lineOf("bob"));
    nodeID_p_Override(0, os::taskIdSelf());
    nodeID_p_Override_Give();
}

// A user table that names nobody the password table could be rebuilt for leaves the built-in users in force, as no
// user table does; sc answers for such an image as every other loader does.
TEST_F(Passwords, AUserTableWithoutReadableUsersLoadsAsOneWithoutUsers)
{
    using Unusable = std::array<char, sizeof(UserRecord) - 10>;
    make_config::Table withoutRecords = tableOf(kUserTable, std::vector<UserRecord>{});
    withoutRecords.capacity = 2;
    const std::vector<make_config::Table> cases[] = {
        {tableOf(kUserTable, std::vector<Unusable>(1))}, {withoutRecords}, {}};
    for (const auto& tables : cases) {
        loadConfiguration("", {userTable({"bob"})});
        putFile(kFile, lineOf("bob"));
        putFile("/tffs0/new.shx", make_config::toSRecords(configurationImage("", tables)));
        const Reply reply = runCommand("sc /tffs0/new.shx");
        EXPECT_EQ(reply.value, 0) << reply;
        EXPECT_THAT(reply.output, testing::Not(HasSubstr("ERROR"))) << reply;
        EXPECT_EQ(J685_Default_Users_Active(false), 1);
    }
}

TEST_F(Passwords, WithoutAFileEverybodyGetsTheResetPasswordUnderASaltOfTheirOwn)
{
    loadConfiguration("", {userTable({"amy", "bob"})});

    EXPECT_THAT(outputOf([] { EXPECT_EQ(AE_SynchPasswordFileAndTable(), 0); }), HasSubstr("resetting passwords"));
    const std::string file = fileContent(kFile).value();
    EXPECT_NE(passwordLines(file).at(0).saltText(), passwordLines(file).at(1).saltText());
    EXPECT_EQ(J685_Password_Verify("bob", kReset), kPasswordMatches);
    EXPECT_FALSE(tableExists(kUserChangeTable));
}

TEST_F(Passwords, ARebuildThatCannotReadTheFileResetsNobody)
{
    loadConfiguration("", {userTable({"bob"})});
    putFile(kFile, lineOf("bob"));
    ASSERT_EQ(J685_Create_Password_Table(), 0);
    std::filesystem::remove(hostPath(kFile));
    std::filesystem::create_directory(hostPath(kFile));

    EXPECT_EQ(outputOf([] { EXPECT_EQ(AE_Create_Password_Table(), -1); }), "AE_CPT: Password file can't be opened!\n");
    EXPECT_EQ(textOf(kPasswordStore), lineOf("bob"));
}

TEST_F(Passwords, ARebuildNeedsAUserTable)
{
    putFile(kFile, lineOf("bob"));
    for (const auto& [description, message] : std::vector<std::pair<const char*, const char*>>{
             {"", "AE_CPT: Q935USER Table not found in NVRAM!\n"},
             {"table Q935USER size=900\nrecord", ""},
             {"table Q935USER size=910 capacity=1", "AE_CPT: No user defined in Q935USER Table!\n"}}) {
        loadConfiguration(description);
        EXPECT_EQ(outputOf([] { EXPECT_EQ(AE_Create_Password_Table(), -1); }), message);
        EXPECT_EQ(fileContent(kFile), lineOf("bob"));
    }
}

TEST_F(Passwords, AShortFileIsMadeAnewFromTheTableOrElseFromTheUsers)
{
    loadConfiguration("", {userTable({"", "bob"})});
    putFile(kFile, std::string(58, 'x'));
    EXPECT_EQ(J685_Password_Verify("bob", kReset), kPasswordMatches);
    EXPECT_THAT(takeConsoleOutput(),
                testing::AllOf(HasSubstr("size wrong: 58 s/b:59"), HasSubstr("default passwords!")));

    ASSERT_EQ(storeTable(kPasswordStore, 63, lineOf("bob")), DB_OK);
    putFile(kFile, "");
    EXPECT_EQ(J685_Password_Verify("bob", "Secret-1"), kPasswordMatches);
    EXPECT_EQ(fileContent(kFile), lineOf("bob"));

    loadConfiguration("", {userTable({""})});
    putFile(kFile, "x");
    EXPECT_EQ(J685_Password_Verify("bob", kReset), kNoPasswordFile);
    EXPECT_EQ(fileContent(kFile), "");
}

TEST_F(Passwords, AChangeReachesTheFileAndTheTableOrNeither)
{
    loadConfiguration("", {userTable({"bobby", "bob"})});
    putFile(kFile, lineOf("bobby") + lineOf("bob"));
    ASSERT_EQ(J685_Create_Password_Table(), 0);

    host::overrideSetting("tffs0.capacity", "1");
    EXPECT_EQ(J685_Passwd("bob", "Secret-2"), 280);
    host::overrideSetting("tffs0.capacity", "1000000");
    EXPECT_EQ(J685_Passwd("carol", "Secret-2"), 280);
    EXPECT_EQ(textOf(kPasswordStore), lineOf("bobby") + lineOf("bob"));
    EXPECT_EQ(fileContent(kFile), textOf(kPasswordStore));

    EXPECT_EQ(J685_Passwd("bob", "Secret-2"), 0);
    EXPECT_EQ(J685_Password_Verify("bob", "Secret-2"), kPasswordMatches);
    EXPECT_EQ(J685_Password_File_Restore(), 0);
    EXPECT_EQ(J685_Password_Verify("bob", "Secret-2"), kPasswordMatches);
    EXPECT_EQ(J685_Password_Verify("bobby", "Secret-1"), kPasswordMatches);
    EXPECT_THAT(takeConsoleOutput(), testing::Not(HasSubstr("Secret-2")));
}

TEST_F(Passwords, APowerCutDuringAChangeLeavesTheOldPasswordOrTheNew)
{
    loadConfiguration("", {userTable({"bob"})});
    RunEnd end = RunEnd::powerCut;
    for (std::uint32_t cut = 1; end == RunEnd::powerCut; ++cut) {
        putFile(kFile, lineOf("bob"));
        end = Board::run([] { J685_Passwd("bob", "Secret-2"); }, cut);
        EXPECT_TRUE(J685_Password_Verify("bob", "Secret-1") == kPasswordMatches ||
                    J685_Password_Verify("bob", "Secret-2") == kPasswordMatches)
            << cut;
    }
    EXPECT_EQ(J685_Password_Verify("bob", "Secret-2"), kPasswordMatches);
}

TEST_F(Passwords, TheInstallerRestoresToTheRamDisk)
{
    loadConfiguration();
    EXPECT_EQ(outputOf([] { EXPECT_EQ(AE_Password_File_Restore(), -1); }),
              "AE_PFR: Can't find Q935SHAD Table in NVRAM\n");
    ASSERT_EQ(storeTable(kPasswordStore, 63, lineOf("bob")), DB_OK);
    EXPECT_EQ(AE_Password_File_Restore(), 0);
    EXPECT_EQ(fileContent("/ram/Q935SHAD"), lineOf("bob"));
}

TEST_F(Passwords, RegistrationStopsAtABadLineAndKeepsThoseBefore)
{
    const std::string hash(kCredential, 44);
    for (const auto& [line, message] : std::vector<std::pair<std::string, const char*>>{
             {"x:y:\n", "contains short entry"},
             {std::string(60, 'x') + "\n", "entry missing :"},
             {"x:" + std::string(60, 'x') + "\n", "entry missing ="},
             {"carol:" + hash + "elevenchars:\n", "contains short salt value"}}) {
        putFile(kFile, lineOf("amy") + line + lineOf("bob"));
        EXPECT_THAT(outputOf([] { EXPECT_EQ(AE_Add_Password_File_Users(), 0); }), HasSubstr(message));
    }

    os::AuthReply reply{};
    EXPECT_EQ(os::ipcom_auth_login("amy", "Secret-1", &reply), os::kOk);
    EXPECT_NE(os::ipcom_auth_login("bob", "Secret-1", &reply), os::kOk);
}

TEST_F(Passwords, ALoginChecksTheFileAsItIsNowAndNeverTakesTheHash)
{
    loadConfiguration("", {userTable({"bob"})});
    putFile(kFile, lineOf("bob"));
    ASSERT_EQ(J685_Add_Password_File_Users(), 0);
    const auto accepted = [](const char* password) {
        return HeapPtr<UserRecord>(J779_Validate_User("bob", password, nullptr, 0)) != nullptr;
    };

    EXPECT_TRUE(accepted("Secret-1"));
    EXPECT_FALSE(accepted(kCredential));
    EXPECT_EQ(J779_Auth_Login("bob", kCredential, 0), -1);
    EXPECT_EQ(J779_Auth_Login("bob", kCredential, kPasswordIsStoredHash), 0);

    ASSERT_EQ(J685_Passwd("bob", "Secret-2"), 0);
    EXPECT_FALSE(accepted("Secret-1"));
    EXPECT_TRUE(accepted("Secret-2"));

    putFile(kFile, lineOf("amy"));
    EXPECT_FALSE(accepted("Secret-2"));
}

TEST_F(Passwords, TheBuiltInUserIsInForceUntilThereAreAFileAndAUser)
{
    loadConfiguration();
    EXPECT_EQ(J779_Auth_Login("recover", "quoblt", 0), 0);
    EXPECT_EQ(J779_Auth_Login("recover", "wrong", 0), -1);
    putFile(kFile, lineOf("bob"));
    EXPECT_EQ(J779_Auth_Login("bob", "Secret-1", 0), -1);

    loadConfiguration("", {userTable({"bob"})});
    EXPECT_EQ(J779_Auth_Login("recover", "quoblt", 0), -1);
    EXPECT_EQ(J779_Auth_Login("bob", "Secret-1", 0), 0);
}

} // namespace
} // namespace korva::test
