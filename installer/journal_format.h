/// The text of the recovery journal. See docs/formats/journal.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

enum JournalOperationNumber : std::int32_t {
    kNoJournalOperation = -1, ///< An item without a usable number, at which the run ends.
    JOURNAL_OP_FIRST,
    JOURNAL_OP_MV_CUST_FILES,
    JOURNAL_OP_MV_FW_FILES,
    JOURNAL_OP_ERASE_VOL,
    JOURNAL_OP_REFORMAT,
    JOURNAL_OP_REBOOT,
    JOURNAL_OP_LAST,
};

struct JournalOperations {
    JournalOperationNumber operationNumber;
    std::string optionList;
};
using OperationList = std::vector<JournalOperations>;

inline constexpr std::string_view kOperationsHeading = "Operations:";
inline constexpr char kStepStarted[] = "Start";
inline constexpr char kStepEnded[] = "End";

/// The first ten items of a list. Empty when it has none.
OperationList parseOperations(std::string_view list);
/// The same for the list in a journal's first line.
OperationList parseOperationsLine(std::string_view journal);
[[nodiscard]] bool findOperationOptionMatch(std::string_view optionList, std::string_view word);

std::string stepLine(int step, const JournalOperations& operation, const char* status);

struct LastStep {
    int index;
    bool ended;
};
/// The last whole line that names a step.
std::optional<LastStep> findLastLine(std::string_view journal);

} // namespace korva
