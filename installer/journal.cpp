#include "installer/journal.h"

#include "foundation/support/file.h"
#include "foundation/support/file_tree.h"
#include "foundation/support/text.h"
#include "installer/journal_format.h"
#include "installer/journal_steps.h"
#include "korva8360/customer_location.h"
#include "os/files.h"

namespace korva {
namespace {

constexpr int kTicksToPrint = 10;

struct Journal {
    std::string firstLine;
    OperationList operations;
} journal;

/// The first line appears whole or not at all.
bool writeFirstLine()
{
    os::errnoSet(0);
    const std::string temporary = temporaryFor(korvaChangeLogFileName);
    File file = File::forWriting(temporary.c_str());
    if (!file) {
        os::printf("ERROR: Could not create upgrade log file '%s' (errno:%s)\n", korvaChangeLogFileName, errorText());
        return false;
    }
    const bool written = file.write(journal.firstLine);
    if (file.close() && written && promoteTemporary(korvaChangeLogFileName))
        return true;

    os::printf("ERROR: Error creating log file '%s' (errno:%s)\n", korvaChangeLogFileName, errorText());
    discardFile(temporary);
    return false;
}

bool endsWithWholeLine()
{
    const File file = File::forReading(korvaChangeLogFileName);
    char last = 0;
    return os::lseek(file.fd(), -1, os::Whence::end) < 0 || os::read(file.fd(), &last, 1) != 1 || last == '\n';
}

[[noreturn]] void rebootAsStep(int step)
{
    const bool last = step + 1 == std::ssize(journal.operations);
    if (last || findOperationOptionMatch(journal.operations[step].optionList, "DELETE_LOG"))
        korvaChangeLogFile_Delete();
    os::reboot();
}

/// A list that wipes /user takes the journal with it. It runs on unrecorded, until there is a volume to write to.
bool record(int step, const char* status, bool* wiped)
{
    if (*wiped && !hasFileSystem(korvaUserVolumeName))
        return true;
    if (std::exchange(*wiped, false) && !writeFirstLine())
        return false;
    return changeLogFile_Append(step, status) == 0;
}

int executeFrom(int firstStep, Caller caller)
{
    if (firstStep < 0)
        return -1;

    bool wiped = false;
    for (int step = firstStep; step < std::ssize(journal.operations); ++step) {
        const JournalOperations& operation = journal.operations[step];
        if (operation.operationNumber == kNoJournalOperation)
            break;

        os::printf("\n*** Phase %d) ", step + 1);
        if (!record(step, kStepStarted, &wiped) || !runJournalStep(operation, caller))
            return -1;
        wiped |= wipesUserVolume(operation);
        if (!record(step, kStepEnded, &wiped))
            return -1;
        if (operation.operationNumber == JOURNAL_OP_REBOOT)
            rebootAsStep(step);
    }
    os::puts("\n*** Operations complete\n");
    os::taskDelay(kTicksToPrint);
    return 0;
}

int execute(Caller caller)
{
    return journal.operations.empty() ? -1 : executeFrom(0, caller);
}

std::optional<Buffer> readJournal(std::uint32_t size)
{
    os::errnoSet(0);
    const File file = File::forReading(korvaChangeLogFileName);
    if (!file) {
        os::printf("ERROR: Could not open log file: errno:%s\n", errorText());
        return std::nullopt;
    }
    Buffer text(size);
    if (!text) {
        os::printf("ERROR: Could not allocate file buffer (fileSize:%u)\n", size);
        return std::nullopt;
    }
    if (const int count = os::read(file.fd(), text.data(), size); count != static_cast<int>(size)) {
        os::printf("ERROR: Incomplete file read (fileSize:%u nbytes:%d)\n", size, count);
        return std::nullopt;
    }
    return text;
}

int resume(std::string_view text, Caller caller)
{
    const std::size_t firstLineEnd = text.find('\n');
    if (text.starts_with(kOperationsHeading) && firstLineEnd == std::string_view::npos) {
        // Part of a list is another list, and none of its steps can have started.
        os::puts("WARNING: Operation Line is incomplete - discarding the Change log");
        return korvaChangeLogFile_Delete();
    }
    journal = {std::string(text.substr(0, firstLineEnd + 1)), parseOperationsLine(text)};
    if (journal.operations.empty())
        return -1;

    const auto last = findLastLine(text);
    const int step = last ? last->index + last->ended : 0;
    os::puts("Change log file found.");
    os::printf("Resuming at Phase #%d\n", step + 1);
    return executeFrom(step, caller) == 0 ? korvaChangeLogFile_Delete() : -1;
}

int recover(Caller caller)
{
    korvaGetDir(nullptr, nullptr);

    os::FileStatus status{};
    if (os::stat(korvaChangeLogFileName, &status) != os::kOk) {
        // The power was cut while the journal was written. Its list had not begun.
        discardFile(temporaryFor(korvaChangeLogFileName));
        os::puts("Change Log file not found - skipping\n");
        return 0;
    }
    if (status.size < kOperationsHeading.size()) {
        os::puts("WARNING: File not large enough for an Operation Line");
        return 0;
    }
    const auto text = readJournal(status.size);
    return text ? resume(text->text(), caller) : -1;
}

int testUserVolume(Caller caller)
{
    os::errnoSet(0);
    os::printf("Verifying '%s' volume...", korvaUserVolumeName);
    if (verifyUserVolume() != 0)
        return 0;
    os::printf("Volume '%s' - OK\n\n", korvaUserVolumeName);
    os::puts("Checking for Change log...");
    return recover(caller);
}

} // namespace

int korvaChangeLogFile_Create(const char* operationList)
{
    korvaChangeLogFile_Delete();
    journal = {};
    if (!operationList || *operationList == '\0')
        return -1;

    journal.firstLine = std::string(kOperationsHeading) + operationList + '\n';
    if (!writeFirstLine())
        return -1;
    journal.operations = parseOperations(operationList);
    return 0;
}

int korvaChangeLogFile_Delete()
{
    discardFile(korvaChangeLogFileName);
    discardFile(temporaryFor(korvaChangeLogFileName));
    return 0;
}

int changeLogFile_Append(int step, const char* status)
{
    if (step < 0 || step >= std::ssize(journal.operations))
        return -1;

    const std::string line = (endsWithWholeLine() ? "" : "\n") + stepLine(step, journal.operations[step], status);
    os::errnoSet(0);
    File file(korvaChangeLogFileName, os::kWriteOnly | os::kAppend);
    if (file && file.write(line) && file.close() && os::commit(korvaUserVolumeName) == os::kOk)
        return 0;
    os::printf("ERROR: Could not open upgrade log file '%s' for update (errno:%s)\n", korvaChangeLogFileName,
               errorText());
    return -1;
}

int korvaChangeLogFile_Start(int step)
{
    return changeLogFile_Append(step, kStepStarted);
}

int korvaChangeLogFile_End(int step)
{
    return changeLogFile_Append(step, kStepEnded);
}

int korvaExecuteJournal()
{
    return execute(Caller::shell);
}

int korvaExecuteJournalOps(int firstStep)
{
    return executeFrom(firstStep, Caller::shell);
}

int korvaPowerFailRecovery()
{
    return recover(Caller::shell);
}

int korvaTestUserVolume()
{
    return testUserVolume(Caller::shell);
}

int aeChangeLogFile_Create(const char* operationList)
{
    return korvaChangeLogFile_Create(operationList);
}

int aeChangeLogFile_Delete()
{
    return korvaChangeLogFile_Delete();
}

int aeChangeLogFile_Start(int step)
{
    return korvaChangeLogFile_Start(step);
}

int aeChangeLogFile_End(int step)
{
    return korvaChangeLogFile_End(step);
}

int aeExecuteJournal()
{
    return execute(Caller::installer);
}

int aeExecuteJournalOps(int firstStep)
{
    return executeFrom(firstStep, Caller::installer);
}

int aePowerFailRecovery()
{
    return recover(Caller::installer);
}

int aeTestUserVolume()
{
    return testUserVolume(Caller::installer);
}

} // namespace korva
