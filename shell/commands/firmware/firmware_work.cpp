/*
 * Lets one task at a time change the firmware, and none while the installer processes a package. A
 * claim is tested when the object is made and given back when it goes, and a refusal has printed
 * its reason by then.
 */
#include "shell/commands/firmware/firmware_work.h"

#include "installer/package_process.h"
#include "os/io.h"

namespace korva {
namespace {

struct Holder {
    os::TaskId task = os::TaskId::none;
    int depth = 0;
};
Holder holder;

} // namespace

FirmwareWork::FirmwareWork()
{
    // Nothing between the test and the taking lets another task run.
    const os::TaskId self = os::taskIdSelf();
    if (packageProcessSuspended()) {
        os::puts("ERROR: The installer's processing of the HSP file (AEHT) is suspended - nothing done. Resume it "
                 "with 'rp AEHT', and try again when it has finished. Should it hang, 'boot' restarts the controller "
                 "once you confirm.");
        return;
    }
    if (packageProcessRunning()) {
        os::puts(
            "ERROR: The installer is still processing the HSP file - nothing done. Try again when it has finished. "
            "Should it hang, 'boot' restarts the controller once you confirm.");
        return;
    }
    // The same task may claim again, as commit does when it calls MD5.
    if (holder.depth > 0 && holder.task != self) {
        os::puts("ERROR: Another session is changing the firmware - nothing done. Try again when it has finished.");
        return;
    }
    holder = {self, holder.depth + 1};
    // Set up only for an admitted claim, so a refused one gives nothing back. The holder is
    // cleared when the outermost claim ends, with the depth going from 2 to 1 to 0.
    release_.emplace([] {
        if (--holder.depth == 0)
            holder.task = os::TaskId::none;
    });
}

} // namespace korva
