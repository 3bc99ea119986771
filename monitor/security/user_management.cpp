#include "monitor/security/user_management.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/database/tables.h"
#include "foundation/database/tree.h"
#include "foundation/executive/partition.h"
#include "foundation/support/file.h"
#include "foundation/support/text.h"
#include "monitor/security/default_users.h"
#include "monitor/security/password_file.h"
#include "monitor/security/password_text.h"
#include "monitor/security/passwords.h"
#include "monitor/security/stored_table.h"
#include "monitor/security/user_events.h"
#include "monitor/security/user_record.h"

#include <algorithm>
#include <optional>

namespace korva {
namespace {

constexpr std::size_t kChangeLogRoom = 9100;
constexpr char kToBeReported = '1';
constexpr char kReported = '0';

/// A configuration load leaves the shell in its last partition, and `cn` in any: the tables that go with the users
/// are sought and made where the users are. The caller's own tables, which include the global ones, come first.
std::optional<int> partitionOfUsers()
{
    if (tableExists(kUserTable))
        return nodeId_p();
    for (int partition = 0; !cfg_IsSingleNode && partition < cfg_NodeCount; ++partition) {
        const nvhead* header = partitionHeader(partition);
        TID* node = header ? soundRoot(header->start.dbase_anchor.address()) : nullptr;
        if (node && table_search(kUserTable, &node) == 0)
            return partition;
    }
    return std::nullopt;
}

/// Runs `work` among the users' tables, or where the caller is when there are none.
template <typename Work>
auto withUsersTables(Work work)
{
    std::optional<InPartition> visit;
    if (const auto partition = partitionOfUsers(); partition && *partition != nodeId_p())
        visit.emplace(*partition);
    return work();
}

struct Merged {
    std::string passwords;
    std::string changes;

    void note(std::string_view name, std::string_view change)
    {
        const std::string entry = std::string(name).append(":").append(change).append("\n");
        if (changes.size() + entry.size() <= kChangeLogRoom)
            changes += entry;
    }
};

/// Nothing when a password cannot be hashed.
std::optional<Merged> merge(std::span<const UserRecord> users, std::string_view oldPasswords)
{
    Merged merged;
    for (const UserRecord& user : users) {
        const std::string_view name = fieldText(user.name);
        if (name.empty())
            continue;
        if (const auto kept = linesOfUser(oldPasswords, name); !kept.empty()) {
            merged.passwords += passwordLine(name, kept.back().credential);
            continue;
        }
        const auto credential = password_create(resetPassword);
        if (!credential)
            return std::nullopt;
        merged.passwords += passwordLine(name, *credential);
        merged.note(name, "Created");
    }

    for (const PasswordLine& line : passwordLines(oldPasswords)) {
        const auto isOwner = [&](const UserRecord& user) { return fieldText(user.name) == line.name; };
        if (!line.name.empty() && std::ranges::none_of(users, isOwner))
            merged.note(line.name, "Deleted");
    }
    return merged;
}

db_status storeText(const char* table, std::string_view text)
{
    return storeTable(table, text.size() + 1, text);
}

std::span<const UserRecord> usersToRebuildFrom(const Reporter& reporter)
{
    TID* table = nullptr;
    find_table(kUserTable, &table);
    if (!table)
        reporter.fail("CPT: Q935USER Table not found in NVRAM!");
    else if (table->record_size != sizeof(UserRecord))
        return {};
    else if (!table->db_addr)
        reporter.fail("CPT: Q935USER Table is Empty!");
    else if (table->valid_records <= 0)
        reporter.fail("CPT: No user defined in Q935USER Table!");
    else
        return tableRecords<const UserRecord>(kUserTable);
    return {};
}

int rebuild(const Reporter& reporter)
{
    const auto users = usersToRebuildFrom(reporter);
    if (users.empty())
        return -1;

    // The merge is complete before anything is stored: a table of reset passwords would later be written to the file.
    const std::string path = passwordFilePath();
    const bool hadFile = fileExists(path.c_str());
    const auto oldPasswords = hadFile ? readPasswordFile(path) : std::string();
    if (!oldPasswords)
        return reporter.fail("CPT: Password file can't be opened!");
    const auto merged = merge(users, *oldPasswords);
    if (!merged)
        return reporter.fail("CPT: Password could not be created");

    if (const db_status status = storeText(kPasswordStore, merged->passwords); status != DB_OK)
        return reporter.fail("CPT: Create Password Backup table in NVRAM fail. Status = %d", status);
    if (!hadFile) {
        reporter.say("Password file corrupted or missing, resetting passwords to default. ");
    } else if (!merged->changes.empty()) {
        const db_status status = storeText(kUserChangeTable, kToBeReported + (":\n" + merged->changes));
        if (status != DB_OK)
            return reporter.fail("CPT: Create USLG table fail. Sts=%d", status);
    }
    return restorePasswordFile(reporter, path);
}

void reportChanges(const char* channelName, const char* userName, bool withNames)
{
    const auto log = tableContent(kUserChangeTable);
    if (log.empty() || log.front() != kToBeReported)
        return;
    log.front() = kReported;

    // The entries are shaped like password lines, and so is the state line, which reports nothing.
    const std::string text(fieldText(log));
    for (const PasswordLine& line : passwordLines(text)) {
        const std::string_view change = line.text.substr(line.name.size());
        const bool created = change.starts_with(":C");
        if (!created && !change.starts_with(":D"))
            continue;
        const std::string name(line.name);
        reportUserEvent(created ? UserEventType::UserAdd : UserEventType::UserDel, userName, channelName,
                        withNames && !name.empty() ? name.c_str() : nullptr);
    }
}

} // namespace

int J685_Create_Password_Table()
{
    return withUsersTables([] { return rebuild(kMonitorReporter); });
}
int AE_Create_Password_Table()
{
    return withUsersTables([] { return rebuild(kInstallerReporter); });
}

void J685_korvaUserMnmt(const char* channelName, const char* userName)
{
    withUsersTables([=] { reportChanges(channelName, userName, true); });
}
void AE_korvaUserMnmt(const char* channelName, const char* userName)
{
    withUsersTables([=] { reportChanges(channelName, userName, false); });
}

bool configurationHasUsers()
{
    return withUsersTables([] { return !tableRecords<const UserRecord>(kUserTable).empty(); });
}

} // namespace korva
