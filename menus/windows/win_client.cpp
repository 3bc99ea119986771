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

/// Reads the answers that a handle whose screen has gone is still owed, and closes it once they are in: first the
/// `arguments[1]` answers that the screen was waiting for, then any others that other partitions still owe.
/// The screens made each command's data on the heap, and gave it up with the screen.
void closeWhenAnswered(const StartArguments& arguments)
{
    const HeapPtr<win_handle> handle(fromAddress<win_handle>(arguments[0]));
    auto due = static_cast<std::int32_t>(arguments[1]);
    while (due > 0 || win_close(handle.get()) == win::kPending) {
        win_code code{};
        void* data = nullptr;
        // A handle that can no longer be read is closed as it stands, rather than tried again at this priority.
        if (win_read(handle.get(), win::kForever, &code, &data) != win::kOk) {
            std::ignore = win_close(handle.get());
            return;
        }
        if (!win::isAnswer(code))
            continue;
        korva::free(data);
        --due;
    }
}

/// Until its answers are in, the handle stays open, and a process of its own waits for them. False when there is
/// no such process: the handle is still the caller's then.
bool closeLater(HeapPtr<win_handle>& handle, int answersDue)
{
    const StartBlock block = startBlock(toAddress(handle.get()), static_cast<std::uint32_t>(answersDue));
    Pid closer = Pid::none;
    if (spawn_p("WCLS", 0, kCloserPriority, kCloserStacks, &block, &closer) != p2vStatus::ok)
        return false;
    if (activate_p(closer, closeWhenAnswered) != p2vStatus::ok) {
        delete_p(closer);
        return false;
    }
    std::ignore = handle.release();
    return true;
}

/// The owners write their answers into the data of the commands that are still due, so that data may be freed only
/// once each answer is in; closing the handle would drop them.
void close(win_handle*& slot, int answersDue)
{
    const DeletionDeferred completes;
    HeapPtr<win_handle> handle(std::exchange(slot, nullptr));
    if (!handle || !handle->context)
        return;
    if (answersDue > 0 && win::handOver(*handle) && closeLater(handle, answersDue))
        return;
    if (win_close(handle.get()) == win::kPending)
        closeLater(handle, 0);
}

} // namespace

WinClient::WinClient(vr_wcb* window) : window_(window)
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
        close(*slot_, std::exchange(window_->acksOutstanding, 0));
}

void closeWinClients(vr_wcb& window)
{
    for (win_handle*& slot : window.winHandles)
        close(slot, 0);
}

} // namespace korva::menus
