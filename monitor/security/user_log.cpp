#include "monitor/security/user_log.h"

#include "foundation/database/table_data.h"
#include "foundation/database/tables.h"
#include "foundation/support/file.h"
#include "foundation/support/text.h"
#include "foundation/system/command_status.h"
#include "monitor/ring_header.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace korva {
namespace {

constexpr std::size_t kEntriesOffset = 12;
constexpr std::size_t kDisplayLineSize = 120;
constexpr char kUnknown[] = "*unknown*";

/// By event type.
// clang-format off
constexpr std::array userEventDesc{
    "VRLGIN",  "VRLGOUT", "Auth OK", "Auth!OK", "PWCHG",   "CNSL OK", "CNSL!OK", "CNSLOUT", "Net OK",  "Net!OK",
    "UserAdd", "UserDel", "NLOGOUT", "CFG_CHG", "CFG_RST", "FW_COMT", "FW_REVT", "CMD_EDS", "CMD_C",   "CPYFRMW",
    "SSHABRT", "SNDCTRL", "SET_PNT", "ACC_FRZ", "ACC_RST", "PNT_FRC", "PNTUFRC", "RSTCNTR", "CLRLOGS", "SETDATE",
    "SETTIME", "DBSYNC",  "SWCHOVR", "SPF OK",  "SPF !OK", "SPFDISC", "SFTP OK", "SFTPDIS", "VR CNCT", "RSTSTAT",
    "FILEUPL", "FLDUPDT", "PRNTLG",  "RAD!VLD", "KORVCMD", "WINCMFL",
};
// clang-format on
static_assert(userEventDesc.size() == number(UserEventType::WINCMFL) + 1);

/// Looked up each time: a configuration load takes the table away.
std::span<std::uint8_t> ringData()
{
    TID* table = nullptr;
    find_table(kUserEventTable, &table);
    return table ? liveData(*table) : std::span<std::uint8_t>();
}

/// Newest first. A ring whose header does not fit its table has none.
std::vector<UserEventRecord*> getEventList()
{
    const auto data = ringData();
    if (data.size() < kEntriesOffset)
        return {};
    const auto header = *reinterpret_cast<const vr_ring_header*>(data.data());
    const std::span slots(reinterpret_cast<UserEventRecord*>(data.data() + kEntriesOffset),
                          (data.size() - kEntriesOffset) / sizeof(UserEventRecord));
    if (header.capacity > std::ssize(slots) || header.inUse > header.capacity || header.oldest < 0)
        return {};

    std::vector<UserEventRecord*> entries;
    for (int age = header.inUse - 1; age >= 0; --age)
        entries.push_back(&slots[(header.oldest + age) % header.capacity]);
    return entries;
}

std::string_view findLatestConfigChangeEvent()
{
    for (const UserEventRecord* entry : getEventList())
        if (entry->type == UserEventType::CFG_CHG)
            return fieldText(entry->userName);
    return kUnknown;
}

/// The logger may put the added or deleted user where the acting one belongs.
void complete(UserEventRecord& entry)
{
    if ((entry.type != UserEventType::UserAdd && entry.type != UserEventType::UserDel) || entry.text[0] != '\0')
        return;
    setText(entry.text, fieldText(entry.userName));
    setText(entry.userName, findLatestConfigChangeEvent());
}

std::string nameIn(std::span<const char> field)
{
    return std::string(field[0] == '\0' ? kUnknown : fieldText(field));
}

std::string description(const UserEventRecord& entry)
{
    const std::string text(fieldText(entry.text));
    switch (entry.type) {
    case UserEventType::UserAdd:
        return "Added: '" + text + "'";
    case UserEventType::UserDel:
        return "Deleted: '" + text + "'";
    case UserEventType::PWCHG:
        return "Updated User: '" + text + "'";
    case UserEventType::AuthOk:
    case UserEventType::AuthFailed:
    case UserEventType::ConsoleFailed:
        return formatted("- Attempt:%d", entry.attempts);
    default:
        return text.empty() ? text : "- " + text;
    }
}

std::string parseSpecialChars(char character)
{
    const auto code = static_cast<unsigned char>(character);
    if (character == '"')
        return "\"\"";
    return {std::isgraph(code) || std::isspace(code) ? character : '?'};
}

/// For a terminal, which would obey what a user name or a text brings: what cannot be printed becomes "?", as in the
/// CSV form, and so do line ends and tabs, which would break the line.
std::string printable(std::string text)
{
    std::ranges::replace_if(
        text, [](char character) { return !std::isprint(static_cast<unsigned char>(character)); }, '?');
    return text;
}

/// Where the line would pass `limit`, the last field that begins in time is shortened, and still closed.
std::string csvLine(const std::vector<std::string>& fields, std::size_t limit)
{
    std::string line;
    for (const std::string& field : fields) {
        const std::string_view opening = line.empty() ? "\"" : ",\"";
        if (line.size() + opening.size() >= limit)
            break;
        line += opening;
        for (const char character : field) {
            const std::string safe = parseSpecialChars(character);
            if (line.size() + safe.size() >= limit)
                break;
            line += safe;
        }
        line += '"';
    }
    return line;
}

std::string decode(UserEventRecord& entry, int mode, std::size_t limit = std::string::npos)
{
    const std::uint32_t type = number(entry.type.value());
    if (type >= userEventDesc.size()) {
        const std::string text = formatted("Invalid Record. EventType:%d", static_cast<std::int32_t>(type));
        return mode == kUserLogDisplay ? text : csvLine({text}, limit);
    }

    complete(entry);
    const int year = entry.date.year;
    const std::string monthAndDay = formatted("/%02d/%02d", entry.date.month, entry.date.day);
    std::vector<std::string> fields{
        (mode == kUserLogDisplay ? formatted("%02d", year % 100) : formatted("%04d", year)) + monthAndDay,
        formatted("%02d:%02d:%02d", entry.time.hour, entry.time.minute, entry.time.second),
        formatted("<%-7.7s>", userEventDesc[type]),
        nameIn(entry.userName),
        "(" + nameIn(entry.channelName) + ")",
    };
    const std::string text = description(entry);

    if (mode == kUserLogDisplay) {
        std::string line;
        for (const std::string& field : fields)
            line += field + ' ';
        return "\x1b[K" + printable(line + text);
    }
    if (!text.empty())
        fields.push_back(text);
    return csvLine(fields, limit);
}

bool writeCsvFile(const char* path, const std::vector<UserEventRecord*>& entries)
{
    std::string text = "Date,Time,Event,UserID,ChannelID,Description\n";
    for (UserEventRecord* entry : entries)
        text += decode(*entry, kUserLogCsv) + '\n';
    return replaceFile(path, bytesOf(text));
}

} // namespace

char* J685_DecodeUserLog(UserEventRecord* entry, char* buffer, int size, int mode)
{
    if (size > 0)
        setText({buffer, static_cast<std::size_t>(size)}, decode(*entry, mode, size - 1));
    return buffer;
}

int J685_DisplayUserLog()
{
    if (!J685_FindEventTable()) {
        os::printf("WARNING: Could not find the User Log Table: '%s'\n", kUserEventTable);
        return kCommandError;
    }
    const auto entries = getEventList();
    if (entries.empty())
        os::puts("There are no records in the User Log");

    int position = 0;
    for (UserEventRecord* entry : entries) {
        char line[kDisplayLineSize];
        os::printf("%3d) %s\r\n", ++position, J685_DecodeUserLog(entry, line, sizeof line, kUserLogDisplay));
    }
    return kSuccess;
}

int J685_SaveUserLogToCSV(const char* path)
{
    const auto entries = getEventList();
    if (entries.empty())
        return kCommandError;
    if (!path || std::string_view(path) != "-")
        return writeCsvFile(path ? path : kDefaultUserLogFile, entries) ? kSuccess : kCommandError;

    for (UserEventRecord* entry : entries)
        if (os::printf("%s\r\n", decode(*entry, kUserLogCsv).c_str()) == os::kError)
            return kCommandError;
    return kSuccess;
}

void* J685_FindEventTable()
{
    return ringData().data();
}

} // namespace korva
