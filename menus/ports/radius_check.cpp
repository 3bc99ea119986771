#include "foundation/database/tables.h"
#include "foundation/support/text.h"
#include "foundation/upcalls.h"
#include "menus/ports/configuration.h"
#include "os/network.h"

namespace korva::menus {
namespace {

struct RadiusServerRecord {
    char host[16];
    char settings[128];
    sbe16 method;
    char moreSettings[14];

    [[nodiscard]] bool usesEap() const { return method == 0 || method == 3; }
};
static_assert(sizeof(RadiusServerRecord) == 160);

} // namespace

void testRadiusHostNames()
{
    const auto servers = tableRecords<const RadiusServerRecord>("Q935RADS");
    if (servers.empty()) {
        velmoris_logger("I8: RADIUS is not configured");
        return;
    }
    if (servers[0].usesEap() && os::radiusServerCount() == 0) {
        velmoris_logger("E7: RADIUS-EAP has been disabled - check kernel error log");
        return;
    }
    if (servers.size() > 1 && servers[0].method != servers[1].method)
        velmoris_logger("E8: RADIUS hosts have different Authentication Methods");

    int position = 0;
    for (const RadiusServerRecord& server : servers) {
        ++position;
        const std::string host(fieldText(server.host));
        if (std::uint32_t address = 0; os::hostGetByName(host.c_str(), &address) == os::kError)
            velmoris_logger("E9: Couldn't get IP addr for RADIUS svr #%d '%s'", position, host.c_str());
    }
}

} // namespace korva::menus
