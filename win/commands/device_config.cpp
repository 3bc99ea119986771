// Getting and putting the configuration of a device at its owner: the only commands whose writer waits for the answer.
#include "foundation/executive/events.h"
#include "win/commands/postings.h"
#include "win/handlers.h"
#include "win/lists.h"
#include "win/processes.h"

#include <algorithm>

namespace korva::win {
namespace {

constexpr std::uint32_t kAnswerEvents = kConfigAckEvent | kConfigNackEvent;

win_result ask(const win_handle& handle, const Route& route, win_code code, win_config_request& request)
{
    // The application may have used these bits for something else.
    get_v(kAnswerEvents, kAnyEvent, nullptr);

    // An owner on another node can reach the caller only by its global id.
    const Pid caller = route.remote ? globalPid(nodeOf(handle)) : ownPid();
    if (const p2vStatus status = post(handle, route, code, &request, number(caller)); status != p2vStatus::ok)
        return failure(kSendFailed, status);

    std::uint32_t answer = 0;
    // Waits without a limit, because the owner works on `request` and its block, which must stay
    // valid until it has answered.
    if (const p2vStatus status = wait_v(kAnswerEvents, kAnyEvent, kNoTimeLimit, &answer); status != p2vStatus::ok)
        return failure(kWaitFailed, status);
    // If both events have arrived, the refusal wins.
    return (answer & kConfigNackEvent) != 0 ? kRefused : kOk;
}

win_result askOtherNode(const win_handle& handle, const Route& route, win_code code, const win_config_request& request)
{
    // One buffer holds the struct and, right behind it, the block: a length of 100 asks for
    // `sizeof request` plus 100 bytes.
    const Buffer shared(sizeof request + request.length);
    if (!shared)
        fail(nodeOf(handle).local.name, Fault::noSharedMemory);
    auto& copy = *reinterpret_cast<win_config_request*>(shared.data());
    const std::span block = shared.bytes().subspan(sizeof request);
    copy = request;
    // Must follow the assignment above, which also copied the caller's own pointer.
    copy.block = block.data();

    if (commandOf(code) == Command::putConfig)
        std::copy_n(request.block.get(), block.size(), block.begin());
    const win_result result = ask(handle, route, code, copy);
    // A refused get leaves the caller's block untouched.
    if (result == kOk && commandOf(code) == Command::getConfig)
        std::ranges::copy(block, request.block.get());
    return result;
}

} // namespace

win_result win_put_get_config(win_handle& handle, win_code code, win_config_request& request)
{
    const Node node = nodeOf(handle);
    const auto dca = ownerOf(node.global, Type::statistics, request.point);
    if (!dca)
        return kNoSuchDca;
    if (request.length != 0 && !request.block)
        return kBadArguments;
    // Checked before anything is posted: the answer comes as an event, which needs a process to
    // receive it.
    if (ownPid() == Pid::none)
        return failure(kWaitFailed, p2vStatus::badId);

    const auto route = routeTo(node, *dca);
    if (!route)
        return failure(kSendFailed, kOwnerNotOpen);
    // A local owner works on the caller's own request directly, so only the remote way needs a
    // copy.
    return route->remote ? askOtherNode(handle, *route, code, request) : ask(handle, *route, code, request);
}

} // namespace korva::win
