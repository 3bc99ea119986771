#include "monitor/security/login.h"

#include "foundation/memory/heap.h"
#include "monitor/security/stored_table.h"
#include "tests/support/users.h"

#include <gtest/gtest.h>

namespace korva::test {
namespace {

const std::string kLongestName(22, 'n');

RoleRecord role(std::int16_t id, std::int16_t accessLevel)
{
    RoleRecord record{};
    record.id = id;
    record.accessLevel = accessLevel;
    record.flags.autoLogout = 77;
    record.permissions.back().viewMask = 0xF0;
    setPaddedText(record.confirmationPassword, "confirm");
    setPaddedText(record.loginText, "Welcome");
    return record;
}

void loadUsersAndRoles()
{
    loadConfiguration(
        "", {tableOf(kUserTable, std::vector{userNamed("bob  ", 1), userNamed(""), userNamed(kLongestName, 2)}),
             tableOf(kRoleTable, std::vector{role(5, 2), role(5, 1), role(6, 3), role(-1, 2), role(0, 0)})});
}

int levelOf(const std::string& name, std::int32_t roleId, const UserRecord* only = nullptr)
{
    const HeapPtr<UserRecord> login(J779_Login_Record_Setup(name.c_str(), only, 1, roleId));
    return J779_Monitor_Access(login.get());
}

TEST(Login, WithoutARoleTheUsersOwnRecordDecides)
{
    loadUsersAndRoles();
    EXPECT_EQ(levelOf("bob", kNoRole), 1);
    EXPECT_EQ(levelOf(kLongestName, kNoRole), 2);
    for (const std::string& name : std::vector<std::string>{"bo", "bob1", "", " ", kLongestName + "x"})
        EXPECT_EQ(levelOf(name, kNoRole), -1) << name;
}

TEST(Login, TheLastRoleOfThatIdGivesTheRights)
{
    loadUsersAndRoles();
    const HeapPtr<UserRecord> login(J779_Login_Record_Setup("stranger", nullptr, 0, 5));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->accessLevel, 1);
    EXPECT_EQ(fieldText(login->name), "stranger");
    EXPECT_EQ(login->flags.autoLogout, 77);
    EXPECT_EQ(login->permissions.back().viewMask, 0xF0U);
    EXPECT_EQ(fieldText(login->confirmationPassword), "confirm");
    EXPECT_EQ(fieldText(login->loginText), "Welcome");

    EXPECT_EQ(levelOf("bob", 0), 0);
    for (const std::int32_t refused : {6, 7, 0x10005})
        EXPECT_EQ(levelOf("bob", refused), -1) << refused;
}

TEST(Login, ARoleDoesNotPassAnotherUsersDialBackCheck)
{
    loadUsersAndRoles();
    const UserRecord earlier = userNamed("amy");
    EXPECT_EQ(levelOf("amy", 5, &earlier), 1);
    EXPECT_EQ(levelOf("mallory", 5, &earlier), -1);
    EXPECT_EQ(levelOf("bob", kNoRole, &earlier), -1);
}

TEST(Login, AForeignAttributeNamesNoRoleAndAMalformedOneRefusesTheLogin)
{
    constexpr int kOwnLevel = 2;
    const std::pair<std::vector<std::uint8_t>, int> cases[] = {
        {{26, 12, 0, 0, 0x1C, 0xE2, 1, 6, 0, 0, 0, 5}, 1},
        {{}, kOwnLevel},
        {{26, 12, 0, 0, 0x00, 0x09, 1, 6, 0, 0, 0, 5}, kOwnLevel},
        {{26, 12, 0, 0, 0x1C, 0xE2, 2, 6, 0, 0, 0, 5}, kOwnLevel},
        {{18, 12, 0, 0, 0x1C, 0xE2, 1, 6, 0, 0, 0, 5}, kOwnLevel},
        {{26, 12, 0, 0, 0x1C, 0xE2, 1, 6, 0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {{26, 9, 0, 0, 0x1C, 0xE2, 1, 3, 0}, -1},
        {{26, 12, 0, 0, 0x1C, 0xE2, 1, 6, 0}, -1},
        {{26, 13, 0, 0, 0x1C, 0xE2, 1, 7, 0, 0, 0, 5, 0}, -1},
    };
    loadUsersAndRoles();
    for (const auto& [attribute, level] : cases) {
        std::int32_t roleId = kNoRole;
        J779_Parse_Radius_Attribute(attribute, &roleId);
        EXPECT_EQ(levelOf(kLongestName, roleId), level) << testing::PrintToString(attribute);
    }
}

TEST(Login, ADamagedUserTableCountsAsEmptyAndASoundOneOutlivesTheDatabase)
{
    loadUsersAndRoles();
    ++tableContent(kUserTable)[0];
    EXPECT_EQ(J779_Security_Available(nullptr), 0);
    --tableContent(kUserTable)[0];
    EXPECT_EQ(J779_Security_Available(nullptr), 3);

    loadConfiguration();
    EXPECT_EQ(levelOf("bob", kNoRole), 1);
}

} // namespace
} // namespace korva::test
