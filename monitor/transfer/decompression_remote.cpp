// Expansion from one block of memory into another, for modules that have no file functions.
#include "foundation/database/ownership.h"
#include "foundation/database/records.h"
#include "foundation/database/tables.h"
#include "foundation/executive/events.h"
#include "foundation/system/error_log.h"
#include "monitor/transfer/decompression.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace korva {
namespace {

constexpr const char* kTableName = "Q983_REM";

std::uint32_t wholeItems(int size, int count, std::uint32_t bytesLeft)
{
    return size > 0 && count > 0 ? std::min<std::uint32_t>(count, bytesLeft / size) : 0;
}

void* q983_dzopen(const char*, const char* mode)
{
    const std::span<q983_rem_rec> records = tableRecords<q983_rem_rec>(kTableName);
    if (records.empty())
        return nullptr;
    if (std::strchr(mode, 'r'))
        records.front().inputConsumed = 0;
    return records.data();
}

int q983_dzclose(void*)
{
    return 0;
}

int q983_dzread(void* buffer, int size, int count, void* file)
{
    auto& request = *static_cast<q983_rem_rec*>(file);
    const std::uint32_t items = wholeItems(size, count, request.inputLeft);
    const std::uint32_t length = items * size;
    std::copy_n(request.input.get(), length, static_cast<std::uint8_t*>(buffer));
    request.input = request.input.get() + length;
    request.inputLeft -= length;
    request.inputConsumed += length;
    return static_cast<int>(items);
}

int q983_dzwrite(const void* buffer, int size, int count, void* file)
{
    auto& request = *static_cast<q983_rem_rec*>(file);
    const std::uint32_t items = wholeItems(size, count, request.outputLeft);
    request.output = std::copy_n(static_cast<const std::uint8_t*>(buffer), items * size, request.output.get());
    request.outputLeft -= items * size;
    return static_cast<int>(items);
}

q983_rem_rec* createRequestTable()
{
    TID* tid = nullptr;
    if ((create_table(nullptr, 1, sizeof(q983_rem_rec), RAM_TBL, kTableName, &tid) & ~DB_EXISTS) != DB_OK)
        return nullptr;
    assign_table(tid, Pid::none);
    set_records(tid, 1);
    return locateRecord<q983_rem_rec>(tid);
}

} // namespace

void q983_remote(const StartArguments&)
{
    q983_rem_rec* request = createRequestTable();
    if (!request)
        _kernel_error_log("Unable to create remote table");
    while (!request)
        suspend_p(Pid::none);

    const zlib_file_ops memory{q983_dzopen, q983_dzclose, q983_dzread, q983_dzwrite};
    request->server = ownPid();
    for (;;) {
        request->state = q983_rem_rec::State::ready;
        wait_v(kUncompressEvent, kAnyEvent, kNoTimeLimit, nullptr);
        request->state = q983_rem_rec::State::inProgress;
        const bool accepted = q983_start_uncompress(request->name, &memory, true) == UncompressAnswer::accepted;

        // The record is ready again before the requester, which may be more urgent, hands in its next request.
        const Pid requester = std::exchange(request->requester, Pid::none);
        request->name = nullptr;
        request->state = q983_rem_rec::State::ready;
        signal_v(requester, accepted ? kUncompressEvent : kUncompressRefusedEvent);
    }
}

} // namespace korva
