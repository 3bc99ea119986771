/*
 * Puts a checked S-record image into use in a fixed order: the change is logged and the old
 * configuration cleared, then the image is installed and post-processed. prepareToLoad is the step
 * that a load needs before this.
 */
#include "shell/commands/configuration/loading.h"

#include "foundation/config/system_pointers.h"
#include "monitor/upcalls.h"
#include "shell/parser.h"

namespace korva {

void korvaClearMemoryAndLogMessage()
{
    logSyslogMessage(UserEventType::CFG_CHG, nullptr);
    installImage({});
}

bool loadRecords(const std::optional<ConfigImage>& image, bool verbose)
{
    // Both tests come before the clearing, so an image that is absent or not loadable leaves the
    // present configuration in force.
    if (!image || !isLoadable(*image))
        return false;
    const CtrlCBlocked uninterrupted;
    korvaClearMemoryAndLogMessage();
    installImage(*image);
    return J685_PostProcessConfig(verbose) == 0;
}

bool prepareToLoad()
{
    if (switchToServiceMode())
        return true;
    os::puts("g_sysptr() failed.\r");
    return false;
}

} // namespace korva
