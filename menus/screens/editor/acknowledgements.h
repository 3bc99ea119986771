/// The answers to outputs, which come while the editor goes on. The window counts those that are still to come.
#pragma once

#include "foundation/memory/heap.h"
#include "menus/windows/window.h"
#include "win/win.h"

#include <tuple>

namespace korva::menus {

/// An entry that will be answered travels with its command, and is freed when the answer is read.
template <typename Entry>
void expectAnswers(vr_wcb* window, HeapPtr<Entry> entry, int replyCount)
{
    window->acksOutstanding += replyCount;
    if (replyCount > 0)
        std::ignore = entry.release();
}

/// Takes one answer, if one is due and comes at once, and shows on the dialog line how its output went.
void readAcknowledgement(vr_wcb* window, win_handle* handle);

void showRefusalWithoutStatus(vr_wcb* window, std::uint32_t point);

} // namespace korva::menus
