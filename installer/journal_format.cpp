#include "installer/journal_format.h"

#include "foundation/support/text.h"

namespace korva {
namespace {

constexpr std::size_t kMaxListLength = 199;
constexpr std::size_t kMaxOperations = 10;

constexpr const char* journalOperationNames[JOURNAL_OP_LAST] = {
    "nop",    "Move Customer Files '%s'", "Move firmware files '%s'", "Erase Volume '%s'", "Reformat Volume '%s'",
    "Reboot",
};

JournalOperations parseItem(std::string_view item)
{
    if (item.find('=') == std::string_view::npos)
        return {kNoJournalOperation, {}};
    const int number = leadingInteger(takeUntil(item, '=')).value_or(kNoJournalOperation);
    return {static_cast<JournalOperationNumber>(number), std::string(item)};
}

} // namespace

OperationList parseOperations(std::string_view list)
{
    list = list.substr(0, std::min(list.find('\n'), kMaxListLength));
    if (list.size() < 2)
        return {};

    OperationList operations;
    while (!list.empty() && operations.size() < kMaxOperations) {
        if (const std::string_view item = trim(takeUntil(list, ';')); !item.empty())
            operations.push_back(parseItem(item));
    }
    return operations;
}

OperationList parseOperationsLine(std::string_view journal)
{
    if (!journal.starts_with(kOperationsHeading))
        return {};
    return parseOperations(journal.substr(kOperationsHeading.size()));
}

bool findOperationOptionMatch(std::string_view optionList, std::string_view word)
{
    return optionList.find(word) != std::string_view::npos;
}

std::string stepLine(int step, const JournalOperations& operation, const char* status)
{
    const int number = operation.operationNumber;
    const bool known = number >= JOURNAL_OP_FIRST && number < JOURNAL_OP_LAST;
    const std::string text = formatted(journalOperationNames[known ? number : 0], operation.optionList.c_str());
    return formatted("%d: (%d) %s:%s\n", step, number, text.c_str(), status);
}

std::optional<LastStep> findLastLine(std::string_view journal)
{
    // A torn line is left out. It was to start the step after one that ended, or to end one that may be repeated.
    std::string_view wholeLines = journal.substr(0, journal.rfind('\n') + 1);
    std::optional<LastStep> last;
    while (!wholeLines.empty()) {
        const std::string_view line = takeUntil(wholeLines, '\n');
        if (const auto index = leadingInteger(line); index && *index >= 0 && *index < int{kMaxOperations})
            last = {*index, trim(line.substr(line.rfind(':') + 1)).starts_with(kStepEnded)};
    }
    return last;
}

} // namespace korva
