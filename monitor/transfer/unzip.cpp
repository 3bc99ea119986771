#include "monitor/transfer/unzip.h"

#include "foundation/executive/events.h"
#include "foundation/support/file.h"
#include "foundation/support/guards.h"
#include "foundation/support/text.h"
#include "korva8360/time_base.h"
#include "monitor/transfer/decompression.h"
#include "os/files.h"

#include <string>

namespace korva {
namespace {

constexpr int kWorkerPriority = 100;
constexpr int kWritesPerMark = 1000;
constexpr int kWritesPerLine = 50'000;

/// The caller may be aborted while the others work, so nothing of this lies on its stack.
struct Expansion {
    std::string name;
    bool uzipVerbose = false;
    os::TaskId uzipTid{};
    int console = os::kStdOut; ///< The caller's, on which the others show their progress too.
    Pid worker{};
    CommandStatus uzipResults = kSuccess;
    char uzipDecompFileName[kLongestCompressedName + 1]{};
    bool outputCreated = false;
    bool readFailed = false;
    int total_read = 0;
    int total_write = 0;
    int counter_read = 0;
    int counter_write = 0;
} expansion;

void* uzip_open(const char* path, const char* mode)
{
    if (expansion.uzipVerbose)
        os::fdprintf(expansion.console, "Open:'%s' for:'%s'\n", path, mode);
    const bool output = mode[0] == 'w';
    if (output)
        setText(expansion.uzipDecompFileName, path);
    HeapPtr<File> file = makeOnHeap<File>(output ? File::forWriting(path) : File::forReading(path));
    if (!file || !*file)
        return nullptr;
    expansion.outputCreated |= output;
    return file.release();
}

int uzip_close(void* file)
{
    if (expansion.uzipVerbose)
        os::fdprintf(expansion.console, "\n--close");
    return HeapPtr<File>(static_cast<File*>(file))->close() ? 0 : -1;
}

int uzip_read(void* buffer, int size, int count, void* file)
{
    const int length = os::read(static_cast<File*>(file)->fd(), buffer, size * count);
    const int items = length > 0 ? length / size : 0;
    expansion.readFailed |= length < 0;
    ++expansion.counter_read;
    expansion.total_read += items;
    expansion.counter_write = 0;

    if (!expansion.uzipVerbose)
        os::fdprintf(expansion.console, "%s", items > 0 ? "\nr-" : "");
    else if (items > 0)
        os::fdprintf(expansion.console, "Read: %d) %d\n", expansion.counter_read, expansion.total_read);
    else
        os::fdprintf(expansion.console, "Read: %d) ...last read\n", expansion.counter_read);
    return items;
}

void showWriteProgress()
{
    if (expansion.uzipVerbose) {
        os::fdprintf(expansion.console, "\tWrite:%5d) %7d\n", expansion.counter_write, expansion.total_write);
        return;
    }
    const bool lineFull = expansion.counter_write >= kWritesPerLine;
    os::fdprintf(expansion.console, "%sw", lineFull ? "\n  " : "");
    if (lineFull)
        expansion.counter_write = 0;
}

int uzip_write(const void* buffer, int size, int count, void* file)
{
    if (expansion.counter_write % kWritesPerMark == 0)
        showWriteProgress();
    ++expansion.counter_write;
    const int length = os::write(static_cast<File*>(file)->fd(), buffer, size * count);
    const int items = length > 0 ? length / size : 0;
    expansion.total_write += items;
    return items;
}

void showAnswer(UncompressAnswer answer)
{
    if (answer == UncompressAnswer::accepted)
        os::puts("\nQ983_SUCCESS");
    else if (answer == UncompressAnswer::badData)
        os::puts("\nQ983_ERR_BAD_DATA");
    else if (answer == UncompressAnswer::busy)
        os::puts("\nQ983_ERR_BUSY");
    else
        os::printf("\nQ983_???? rc:%d\n", expansion.uzipResults);
    os::printf("uzipTask(80): total_read:%d total_write:%d\n", expansion.total_read, expansion.total_write);
}

CommandStatus outcome(UncompressAnswer answer)
{
    if (answer != UncompressAnswer::accepted)
        return kOutcomeBit + number(answer);
    if (lastExpansionSucceeded() && !expansion.readFailed)
        return kSuccess;
    // Or a later command might take the fragment for an image.
    if (expansion.outputCreated)
        os::unlink(expansion.uzipDecompFileName);
    return kExpansionFailed;
}

void uzipTask(const StartArguments&)
{
    os::ioTaskStdSet(os::TaskId::none, os::kStdOut, expansion.console);
    if (expansion.uzipVerbose)
        os::printf("uzipTask: Processing:'%s'\n", expansion.name.c_str());

    const zlib_file_ops files{uzip_open, uzip_close, uzip_read, uzip_write};
    const UncompressAnswer answer = q983_start_uncompress(expansion.name.c_str(), &files, true);
    expansion.uzipResults = outcome(answer);
    if (expansion.outputCreated)
        os::commit(expansion.name.c_str());
    if (expansion.uzipVerbose)
        showAnswer(answer);

    const PreemptionOff together;
    expansion.worker = Pid::none;
    os::eventSend(expansion.uzipTid, kUncompressEvent);
}

CommandStatus runWorker()
{
    const p2vName name = genApplID_p('S', 0, 'U', 0);
    if (const p2vStatus status = spawn_p(name, 0, kWorkerPriority, stackWord(0x200, 0xA00), nullptr, &expansion.worker);
        status != p2vStatus::ok) {
        os::printf("ERROR: Spawn of 'uzipTask()' failed: status:$%04x\n", number(status));
        return kUnzipSpawnFailed;
    }
    if (const p2vStatus status = activate_p(expansion.worker, uzipTask); status != p2vStatus::ok) {
        os::printf("ERROR: Activate of 'uzipTask()' failed: status:$%04x\n", number(status));
        delete_p(expansion.worker);
        return kUnzipActivateFailed;
    }
    do
        wait_v(kUncompressEvent, kAnyEvent, kNoTimeLimit, nullptr);
    while (expansion.worker != Pid::none);
    return kSuccess;
}

void showSummary(std::uint32_t milliseconds)
{
    constexpr int kMinute = 60;
    const auto seconds = static_cast<int>(milliseconds / 1000);
    os::puts("\nDecompression complete:");
    os::printf("Wrote %d bytes to '%s'\n", expansion.total_write, expansion.uzipDecompFileName);
    if (seconds <= kMinute)
        os::printf("Elapsed time:%ds\n", seconds);
    else
        os::printf("Elapsed time:%d:%2ds\n", seconds / kMinute, seconds % kMinute);
}

} // namespace

CommandStatus J685_UnZip(const char* name, bool verbose, const char** outputName)
{
    if (outputName)
        *outputName = nullptr;
    if (!name || !std::string_view(name).ends_with(kCompressedExtension))
        return kInvalidFileName;
    os::printf("Decompressing '%s'....\n", name);
    if (p2vPidValidate(expansion.worker) == 0)
        return kOutcomeBit + number(UncompressAnswer::busy);

    expansion = {name, verbose, os::taskIdSelf(), os::ioTaskStdGet(os::TaskId::none, os::kStdOut)};
    const std::uint32_t start = korvaTickGet();
    if (const CommandStatus status = runWorker(); status != kSuccess)
        return status;

    showSummary(korvaTickGet() - start);
    if (outputName)
        *outputName = expansion.uzipDecompFileName;
    else if (verbose)
        os::printf("Unzipped to '%s'\n", expansion.uzipDecompFileName);
    return expansion.uzipResults;
}

} // namespace korva
