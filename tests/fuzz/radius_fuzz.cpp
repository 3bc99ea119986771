// The attributes of a RADIUS server's reply, the role attribute that the board takes from them, and the login record
// that it leads to.
#include "foundation/memory/heap.h"
#include "monitor/security/login.h"
#include "monitor/security/stored_table.h"
#include "platform/host/network/radius_packet.h"
#include "tests/fuzz/harness.h"
#include "tests/support/users.h"

#include <algorithm>

namespace {

// Fields that are not set here keep the values of an empty record.
korva::RoleRecord roleOf(std::int16_t id, std::int16_t accessLevel)
{
    korva::RoleRecord record{};
    record.id = id;
    record.accessLevel = accessLevel;
    return record;
}

// Gives the login something to find: the user "tester", and the roles 5 and 6 with the access
// levels 1 and 3.
void configureUsersAndRoles()
{
    using korva::test::tableOf;
    korva::test::loadConfiguration("", {tableOf(korva::kUserTable, std::vector{korva::test::userNamed("tester", 2)}),
                                        tableOf(korva::kRoleTable, std::vector{roleOf(5, 1), roleOf(6, 3)})});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The 20 bytes are the RADIUS header (code, identifier, length, authenticator), which stands
    // before the attributes.
    constexpr std::size_t kLongestAttributes = host::kLongestRadiusPacket - 20;
    const auto role = host::roleAttribute({data, std::min(size, kLongestAttributes)});
    if (!role)
        return 0;
    korva::fuzz::runInTask([&] {
        // Done inside the task and once for the process; later inputs find the same users and
        // roles.
        static const bool configured = (configureUsersAndRoles(), true);
        (void)configured;
        // Starts as no role, so that the login gets a defined id even if the parser sets none.
        std::int32_t id = korva::kNoRole;
        korva::J779_Parse_Radius_Attribute(*role, &id);
        const korva::HeapPtr<korva::UserRecord> login(korva::J779_Login_Record_Setup("tester", nullptr, 0, id));
        korva::J779_Monitor_Access(login.get());
    });
    return 0;
}
