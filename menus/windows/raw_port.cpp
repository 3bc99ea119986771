#include "menus/windows/raw_port.h"

#include "foundation/memory/allocators.h"
#include "foundation/support/guards.h"
#include "menus/windows/input.h"
#include "menus/windows/messages.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace korva {

using namespace menus;

namespace {

constexpr std::uint32_t kSettlingTicks = 2000;
constexpr std::uint32_t kAnswerPollTicks = 2;
constexpr int kMostPerRequest = std::numeric_limits<std::int16_t>::max();

struct ControlBlock {
    int command;
    bool reads;
    std::size_t size;
};
constexpr ControlBlock kControlBlocks[] = {
    {SIO_CN_STATS_GET, true, sizeof(sio_stats)},
    {SIO_CN_INPUT_COUNT, true, sizeof(int)},
    {SIO_CN_TIMERS_GET, true, sizeof(sio_port_block)},
    {SIO_CN_STATUS_GET, true, sizeof(os::LineStatus)},
    {SIO_CN_COMM_GET, true, sizeof(sio_line_settings)},
    {SIO_CN_FLAGS_GET, true, sizeof(int)},
    {SIO_CN_COMM_SET, false, sizeof(sio_line_settings)},
    {SIO_CN_TIMERS_SET, false, sizeof(sio_port_block)},
    {SIO_CN_FLAGS_SET, false, sizeof(int)},
};

bool isRefused(int command)
{
    return (command >= SIO_CN_DTR_ON && command <= SIO_CN_FLUSH_OUTPUT) ||
           (command >= SIO_CN_RTS_PULSE && command < SIO_CN_SPACE);
}

/// Memory for the master and the filter to work on. The window keeps it, so that it outlives a deleted caller.
class Transfer : Pinned {
public:
    Transfer(vr_wcb* window, std::size_t size) : window_(window)
    {
        window->transferBuffer = window->interPartition ? galloc(size) : alloc(size);
    }
    ~Transfer() { window_->transferBuffer = gfree(window_->transferBuffer); }

    [[nodiscard]] void* data() const { return window_->transferBuffer; }

private:
    vr_wcb* window_;
};

int askMaster(vr_wcb* window, MasterRequest type, const void* data, int count)
{
    const RawAnswer expected = type == MasterRequest::rawRead ? RawAnswer::read : RawAnswer::control;
    const vr_master_request request{.type = type, .value = toAddress(data), .count = static_cast<std::int16_t>(count)};
    if (window->closing || post(window, window->requests, toMessage(request)) != p2vStatus::ok)
        return IO_ERR_NOHARDWARE;

    while (!window->closing) {
        const auto command = takeCommand(window, kWait, kNoTimeLimit);
        if (!command)
            break;
        if (command->extra == expected)
            return command->value;
        if (command->extra != RawAnswer::none) {
            post(window, window->commands, toMessage(*command));
            pause_p(kAnswerPollTicks);
        }
    }
    return IO_ERR_NOHARDWARE;
}

/// The output filter has a descriptor of its own.
int controlBothSides(vr_wcb* window, int command, const void* argument, void* result)
{
    const int answer = askMaster(window, MasterRequest::portControl, argument, command);
    requestOutput(window, {.kind = OutputKind::control,
                           .length = static_cast<std::int16_t>(command),
                           .text = argument,
                           .row = static_cast<std::int32_t>(toAddress(result))});
    return answer;
}

int writePiece(vr_wcb* window, const char* data, int count)
{
    const Transfer transfer(window, count);
    if (!transfer.data() || window->closing)
        return IO_ERR_IOERROR;
    std::memcpy(transfer.data(), data, count);
    const std::uint32_t answer = requestOutput(
        window, {.kind = OutputKind::rawText, .length = static_cast<std::int16_t>(count), .text = transfer.data()});

    for (const WriteFailure& failure : kWriteFailures)
        if (answer == failure.event)
            return failure.error;
    return answer == kOutputDone ? IO_ERR_OKAY : IO_ERR_IOERROR;
}

p2vStatus switchRawMode(vr_wcb* window, bool on)
{
    const p2vStatus status = vr_raw_mode(window, on);
    pauseWindow(window, kSettlingTicks);
    return status;
}

} // namespace

p2vStatus vr_raw_open_32(vr_wcb* window, int lineState)
{
    const int state = lineState & (kRawNoFlowControl | kRawReadsWait);
    vr_raw_cntrl_32(window, SIO_CN_FLAGS_SET, &state, nullptr);
    return switchRawMode(window, true);
}

p2vStatus vr_raw_close_32(vr_wcb* window)
{
    return switchRawMode(window, false);
}

int vr_raw_read_32(vr_wcb* window, void* buffer, int count, int)
{
    if (count <= 0)
        return 0;
    count = std::min(count, kMostPerRequest);
    const Transfer transfer(window, count);
    if (!transfer.data())
        return IO_ERR_NOMEMORY;
    const int received = askMaster(window, MasterRequest::rawRead, transfer.data(), count);
    if (received > 0)
        std::memcpy(buffer, transfer.data(), received);
    return received;
}

int vr_raw_write_32(vr_wcb* window, const void* data, int count)
{
    int result = IO_ERR_OKAY;
    for (int done = 0; done < count && result == IO_ERR_OKAY; done += kMostPerRequest)
        result = writePiece(window, static_cast<const char*>(data) + done, std::min(count - done, kMostPerRequest));
    return result;
}

int vr_raw_cntrl_32(vr_wcb* window, int command, const void* argument, void* result)
{
    if (isRefused(command))
        return IO_ERR_BADOP;
    const auto* block = std::ranges::find(kControlBlocks, command, &ControlBlock::command);
    if (block == std::end(kControlBlocks))
        return controlBothSides(window, command, argument, result);
    if (block->reads ? !result : !argument)
        return IO_ERR_BADOP;

    const Transfer transfer(window, block->size);
    if (!transfer.data())
        return IO_ERR_NOMEMORY;
    if (!block->reads) {
        std::memcpy(transfer.data(), argument, block->size);
        return controlBothSides(window, command, transfer.data(), result);
    }
    const int answer = askMaster(window, MasterRequest::portControl, transfer.data(), command);
    std::memcpy(result, transfer.data(), block->size);
    return answer;
}

} // namespace korva
