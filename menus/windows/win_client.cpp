#include "menus/windows/win_client.h"

#include "foundation/executive/process.h"
#include "foundation/memory/heap.h"
#include "menus/windows/access.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace korva::menus {
namespace {

/// It only tidies up, so it comes after the applications.
constexpr int kCloserPriority = 100;
constexpr std::uint32_t kCloserStacks = stackWord(256, 2048);

/// Reads the answers that other partitions still owe a handle whose screen has gone, and closes it once they are in.
/// The screens made each command's data on the heap, and gave it up with the screen.
void closeWhenAnswered(const StartArguments& arguments)
{
    const HeapPtr<win_handle> handle(fromAddress<win_handle>(arguments[0]));
    while (win_close(handle.get()) == win::kPending) {
        win_code code{};
        void* data = nullptr;
        if (win_read(handle.get(), win::kForever, &code, &data) == win::kOk && win::isAnswer(code))
            korva::free(data);
    }
}

/// Until its answers are in, the handle stays open, and a process of its own waits for them.
void closeLater(HeapPtr<win_handle> handle)
{
    const StartBlock block = startBlock(toAddress(handle.get()));
    Pid closer = Pid::none;
    if (spawn_p("WCLS", 0, kCloserPriority, kCloserStacks, &block, &closer) != p2vStatus::ok)
        return;
    if (activate_p(closer, closeWhenAnswered) == p2vStatus::ok)
        std::ignore = handle.release();
    else
        delete_p(closer);
}

void close(win_handle*& slot)
{
    const DeletionDeferred completes;
    HeapPtr<win_handle> handle(std::exchange(slot, nullptr));
    if (handle && handle->context && win_close(handle.get()) == win::kPending)
        closeLater(std::move(handle));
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
