#include "foundation/executive/records.h"
#include "foundation/system/debug.h"
#include "foundation/time/board_clock.h"

namespace korva {

using namespace executive;

std::uint32_t korvaDbg;

namespace {
bool initialised = false;
}

int p2vLibInit()
{
    if (initialised)
        return 0;
    initialised = procList.open() && xchList.open() && semList.open() && createOverrideLock() &&
                  os::taskDeleteHookAdd(forgetTask) == os::kOk && startBoardClockUpdates();
    if (initialised)
        return 0;
    p2vLibShutdown();
    return -1;
}

void p2vLibShutdown()
{
    os::taskDeleteHookDelete(forgetTask);
    stopBoardClockUpdates();
    deleteOverrideLock();
    forgetAllTasks();
    procList.close();
    xchList.close();
    semList.close();
    initialised = false;
}

} // namespace korva
