#include "monitor/transfer/decompression.h"

#include "foundation/executive/events.h"
#include "foundation/support/guards.h"
#include "foundation/support/text.h"
#include "foundation/system/error_log.h"
#include "monitor/transfer/gzip_reader.h"
#include "monitor/transfer/lookup_table.h"

#include <cstring>
#include <string>

namespace korva {
namespace {

constexpr int kPriority = 128;
constexpr std::uint32_t kRemoteStack = 0x180;
constexpr int kReadsBetweenPauses = 100;

Pid Q983_Main_Pid;
UncompressState Q983_Proc_State;
Pid Q983_Caller_Pid;
bool Q983_Caller_Wait;
char Q983_File[kLongestCompressedName + 1];
zlib_file_ops Q983_ZlibF;
bool succeeded;

bool logFailure(const char* text)
{
    _kernel_error_log(text);
    return false;
}

bool copyExpanded(GzipReader& input, void* output)
{
    const Buffer piece(GzipReader::kPieceSize);
    if (!piece)
        return logFailure("No memory for file uncompression!");

    for (int reads = 1;; ++reads) {
        const int length = input.gzread(piece.bytes());
        if (length <= 0)
            return length == 0 || logFailure(input.gzerror().c_str());
        if (const int written = Q983_ZlibF.write(piece.data(), 1, length, output); written != length)
            return logFailure(formatted("failed fwrite: expected %d, got %d", length, written).c_str());
        if (reads % kReadsBetweenPauses == 0)
            pause_p(1);
    }
}

bool gz_uncompress(const std::string& name)
{
    if (!name.ends_with(kCompressedExtension)) {
        logFailure(name.c_str());
        return logFailure("Not a compressed file");
    }
    GzipReader input(Q983_ZlibF);
    if (!input.gzopen(name))
        return logFailure("Failed to open compressed file");
    void* output = Q983_ZlibF.open(name.substr(0, name.size() - kCompressedExtension.size()).c_str(), "wb");
    if (!output) {
        input.gzclose();
        return logFailure("Failed to open output file");
    }

    const bool expanded = copyExpanded(input, output);
    const bool outputClosed = Q983_ZlibF.close(output) == 0 || logFailure("failed file close");
    const bool inputClosed = input.gzclose() || logFailure("failed gzclose");
    return expanded && outputClosed && inputClosed;
}

void startRemoteProcess()
{
    Pid remote{};
    const char* failure = nullptr;
    if (spawn_p("R983", 0, kPriority, stackWord(kRemoteStack, kRemoteStack), nullptr, &remote) != p2vStatus::ok)
        failure = "Unable to spawn remote host";
    else if (activate_p(remote, q983_remote) != p2vStatus::ok)
        failure = "Unable to activate remote host";
    if (!failure)
        return;

    _kernel_error_log(failure);
    // Or the first caller would wait for ever.
    Q983_Proc_State = UncompressState::notStarted;
    for (;;)
        suspend_p(Pid::none);
}

/// The service's side of the hand-over. False when a waiting caller could not be woken.
bool rest(UncompressState state)
{
    const PreemptionOff together;
    Q983_Proc_State = state;
    return !std::exchange(Q983_Caller_Wait, false) || signal_v(Q983_Caller_Pid, kUncompressEvent) == p2vStatus::ok;
}

void awaitWork()
{
    do
        wait_v(kUncompressEvent, kAnyEvent, kNoTimeLimit, nullptr);
    while (Q983_Proc_State != UncompressState::busy);
}

/// The caller's side, with preemption off. The service is busy from here on, so that nobody else can slip in.
void letServiceWork(bool wait)
{
    Q983_Proc_State = UncompressState::busy;
    Q983_Caller_Wait = wait;
    signal_v(Q983_Main_Pid, kUncompressEvent);
    if (!wait)
        return;
    const Pid caller = Q983_Caller_Pid;
    do
        wait_v(kUncompressEvent, kAnyEvent, kNoTimeLimit, nullptr);
    while (Q983_Caller_Wait && Q983_Caller_Pid == caller);
}

void q983_uncompress(const StartArguments&)
{
    Q983_Main_Pid = ownPid();
    Q983_Proc_State = UncompressState::idle;
    if (FileLookup* lookup = j758_find_lookup(kLookupSupplier))
        lookup->startUncompress = reinterpret_cast<void*>(q983_start_uncompress);
    startRemoteProcess();

    for (;;) {
        awaitWork();
        succeeded = gz_uncompress(Q983_File);
        rest(UncompressState::idle);
    }
}

} // namespace

const proc_desc Q983_Proc{.name = "Q983",
                          .priority = kPriority,
                          .supervisorStack = 0x500,
                          .userStack = 0x280,
                          .entry = q983_uncompress,
                          .flags = 7};

UncompressAnswer q983_start_uncompress(const char* name, const zlib_file_ops* functions, bool wait)
{
    const PreemptionOff oneAtATime;
    if (const UncompressState state = q983_report(); state != UncompressState::idle && state != UncompressState::paused)
        return UncompressAnswer::busy;
    if (!name || !functions || ownPid() == Pid::none)
        return UncompressAnswer::badData;
    if (const std::size_t length = std::strlen(name); length > kLongestCompressedName) {
        _kernel_error_log_fmt("UNCMPRSS: bad file name size: %zu (%zu)", length, kLongestCompressedName);
        return UncompressAnswer::nameTooLong;
    }

    setText(Q983_File, name);
    Q983_ZlibF = *functions;
    Q983_Caller_Pid = ownPid();
    letServiceWork(wait);
    return UncompressAnswer::accepted;
}

UncompressState q983_report()
{
    const bool foreignPause = Q983_Proc_State == UncompressState::paused && ownPid() != Q983_Caller_Pid;
    return foreignPause ? UncompressState::busy : Q983_Proc_State;
}

int q983_pause_uncompress()
{
    if (Q983_Main_Pid == Pid::none || ownPid() != Q983_Main_Pid || !rest(UncompressState::paused))
        return 1;
    awaitWork();
    return 0;
}

int q983_unpause_uncompress(bool wait)
{
    const PreemptionOff oneAtATime;
    if (q983_report() != UncompressState::paused)
        return 1;
    letServiceWork(wait);
    return 0;
}

bool lastExpansionSucceeded()
{
    return succeeded;
}

} // namespace korva
