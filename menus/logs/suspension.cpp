#include "menus/logs/suspension.h"

#include "foundation/executive/partition.h"
#include "foundation/executive/process.h"
#include "foundation/system/error_log.h"

#include <cstring>

namespace korva::menus {

void q935_suspend_info(const char* file, int line, int code)
{
    _kernel_error_log_fmt("VRII Suspend: N%d File:%s L%d Code %d", static_cast<int>(partitionIdWord()), file, line,
                          code);
}

void suspendForGood()
{
    for (;;)
        suspend_p(Pid::none);
}

void giveUp(int code, Place where)
{
    const char* folderEnd = std::strrchr(where.file, '/');
    q935_suspend_info(folderEnd ? folderEnd + 1 : where.file, where.line, code);
    suspendForGood();
}

} // namespace korva::menus
