// The role attribute of a RADIUS server's reply, and the login record that it leads to.
#include "foundation/memory/heap.h"
#include "monitor/security/login.h"
#include "monitor/security/stored_table.h"
#include "tests/fuzz/harness.h"
#include "tests/support/users.h"

#include <algorithm>

namespace {

korva::RoleRecord roleOf(std::int16_t id, std::int16_t accessLevel)
{
    korva::RoleRecord record{};
    record.id = id;
    record.accessLevel = accessLevel;
    return record;
}

void configureUsersAndRoles()
{
    using korva::test::tableOf;
    korva::test::loadConfiguration("", {tableOf(korva::kUserTable, std::vector{korva::test::userNamed("tester", 2)}),
                                        tableOf(korva::kRoleTable, std::vector{roleOf(5, 1), roleOf(6, 3)})});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The platform hands over no more than this.
    constexpr std::size_t kLongestAttribute = 255;
    korva::fuzz::runInTask([&] {
        static const bool configured = (configureUsersAndRoles(), true);
        (void)configured;
        std::int32_t role = korva::kNoRole;
        korva::J779_Parse_Radius_Attribute({data, std::min(size, kLongestAttribute)}, &role);
        const korva::HeapPtr<korva::UserRecord> login(korva::J779_Login_Record_Setup("tester", nullptr, 0, role));
        korva::J779_Monitor_Access(login.get());
    });
    return 0;
}
