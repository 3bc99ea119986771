#include "menus/windows/win_client.h"

#include "foundation/memory/heap.h"
#include "menus/windows/access.h"

#include <algorithm>
#include <utility>

namespace korva::menus {
namespace {

void close(win_handle*& slot)
{
    const DeletionDeferred completes;
    const HeapPtr<win_handle> handle(std::exchange(slot, nullptr));
    if (handle && handle->context)
        win_close(handle.get());
}

} // namespace

WinClient::WinClient(vr_wcb* window)
{
    const auto slot = std::ranges::find(window->winHandles, nullptr);
    if (slot == window->winHandles.end())
        return;
    *slot = makeOnHeap<win_handle>().release();
    if (!*slot)
        return;
    slot_ = slot;
    status_ = win_open(handle(), win::Kind::other);
    if (win_userinfo user{}; status_ == win::kOk && vr_get_userinfo(window, &user) == 0)
        win_set_userinfo(handle(), &user);
}

WinClient::~WinClient()
{
    if (slot_)
        close(*slot_);
}

void closeWinClients(vr_wcb& window)
{
    for (win_handle*& slot : window.winHandles)
        close(slot);
}

} // namespace korva::menus
