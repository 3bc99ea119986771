/// The executive's listings, printed on the caller's standard output. They return 0, or -1 for an empty text.
#pragma once

#include "foundation/executive/ids.h"

namespace korva {

int p2vProcShow();
int showPsosProc();
/// One process, or with `none` all, each with the kernel's display of its task.
int p2vProcShow2(Pid pid);
/// The same for the processes whose text name begins with the text.
int p2vProcShow3(const char* text);

/// One exchange, or with `none` all; above level 0 with the kernel's display of the queue.
int p2vXchShow2(Xid xid, int level);
int p2vXchShow3(const char* text, int level);
int showPsosXchg();

int p2vSemShow();
int showPsosSema();

void PrintProcListHashTable();

} // namespace korva
