#include "shell/parser.h"

#include "foundation/support/text.h"
#include "foundation/system/link_stubs.h"
#include "foundation/system/user_info.h"
#include "shell/commands/handlers.h"
#include "shell/commands/timed_access.h"
#include "shell/session_state.h"

#include <algorithm>
#include <string>

namespace korva {
namespace {

constexpr std::string_view kSeparators = " \t\v\r\n\f";
constexpr CommandStatus kValueMask = 0xFF;
constexpr int kShellCommandAction = 13;
constexpr std::string_view korva_reboot_cmds[] = {"boot"};

/// Takes the next word, and the separator behind it, off the text. Empty when there is none.
std::string_view tokenize(std::string_view& text)
{
    text.remove_prefix(std::min(text.find_first_not_of(kSeparators), text.size()));
    const std::string_view word = text.substr(0, text.find_first_of(kSeparators));
    text.remove_prefix(std::min(word.size() + 1, text.size()));
    return word;
}

std::string_view withoutLeadingControls(std::string_view line)
{
    const auto visible = std::ranges::find_if(line, [](unsigned char c) { return c > ' ' && c != '\x7f'; });
    return {visible, line.end()};
}

struct Statement {
    const CommandEntry* row;
    const char* argumentText;
};

/// `line` must end where a terminated text does.
std::optional<Statement> statementSplit(std::string_view line)
{
    const std::string_view word = tokenize(line);
    if (const CommandEntry* row = commandGet(word))
        return Statement{row, line.data()};
    os::printErr("Command '%.*s' not found.\n", static_cast<int>(word.size()), word.data());
    return std::nullopt;
}

/// One block holds the pointers and, behind them, the words. Empty when memory is exhausted.
Arguments buildArguments(const Statement& statement, Buffer& block)
{
    const auto forEachWord = [&](auto visit) {
        std::string_view rest = statement.argumentText;
        for (std::string_view word = statement.row->name; !word.empty(); word = tokenize(rest))
            visit(word);
    };

    std::size_t count = 0;
    std::size_t characters = 0;
    forEachWord([&](std::string_view word) {
        ++count;
        characters += word.size() + 1;
    });
    block = Buffer(count * sizeof(char*) + characters);
    if (!block)
        return {};

    auto* const vector = reinterpret_cast<char**>(block.data());
    char** slot = vector;
    char* text = reinterpret_cast<char*>(vector + count);
    forEachWord([&](std::string_view word) {
        *slot++ = text;
        text = std::ranges::copy(word, text).out + 1;
    });
    return {vector, count};
}

bool mayRun(const CommandEntry& row)
{
    if (row.handler == cCommandFunc && debugShellEnabled())
        return checkAccess(Requirement::maintenance);
    return checkAccess(row.requirement);
}

CommandStatus commandExec(Session& session, const Statement& statement)
{
    if (!mayRun(*statement.row))
        return denyAccess();
    const Arguments arguments = buildArguments(statement, session.commandExec_argv);
    if (arguments.empty())
        return kCommandError;

    os::errnoSet(os::shellErrnoGet(session.shell));
    session.ctrlC.shellHookFunc_AllowCtrlC = true;
    const CommandStatus status = statement.row->handler(arguments);
    session.ctrlC.shellHookFunc_AllowCtrlC = false;
    os::shellErrnoSet(session.shell, os::errnoGet());

    session.commandExec_argv = {};
    return status;
}

void showUsage(const CommandEntry& row, CommandStatus status)
{
    if (status & kErrorTextBit) {
        const std::size_t text = status & kValueMask;
        os::printErr("%s\n", J685_Errors[text < J685_Errors.size() ? text : kCommandError & kValueMask]);
    }
    os::printErr("Usage: %s\n", row.usage);
}

bool cmdCanReboot(std::string_view name)
{
    return std::ranges::find(korva_reboot_cmds, name) != std::end(korva_reboot_cmds);
}

} // namespace

bool korvaLogShellCommand(const char* name, const char* argumentText)
{
    const bool urgent = cmdCanReboot(name);
    if (urgent)
        syslog_raisePriority();
    const win_userinfo user = loggedUserInfo(korvaUserName(), korvaChannelName());
    syslog_logVelmorisAction(nullptr, &user, kShellCommandAction, name, argumentText);
    return urgent;
}

int logSyslogMessage(UserEventType event, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const std::string text = format ? vformatted(format, arguments) : "";
    va_end(arguments);

    const auto orUnknown = [](const char* name) { return name ? name : "UNKN"; };
    return reportUserEvent(event, orUnknown(korvaUserName()), orUnknown(korvaChannelName()),
                           format ? text.c_str() : nullptr);
}

bool checkAccess(Requirement requirement)
{
    switch (requirement) {
    case Requirement::anyone:
        return true;
    case Requirement::maintenance:
        return accessLevel() != AccessLevel::readOnly;
    case Requirement::readWrite:
        return accessLevel() == AccessLevel::readWrite;
    case Requirement::nobody:
        break;
    }
    return false;
}

CommandStatus denyAccess()
{
    os::puts("Insufficient access rights to this command. Access Denied!");
    return kAccessDenied;
}

int reportStatus(const CommandEntry& row, CommandStatus status)
{
    if (status & kOutcomeBit) {
        status &= kValueMask;
    } else if (status & kErrorTextBit) {
        showUsage(row, status);
    } else if (status & kShowUsage) {
        showUsage(row, status);
        status = kSuccess;
    }
    os::printErr("value = %d\n", status & kValueMask);
    return status;
}

int korvaParser(os::ShellId, const char* line)
{
    const std::string_view text = withoutLeadingControls(line);
    if (text.empty())
        return kSuccess;

    Session& session = currentSession();
    bool& promptOnCtrlC = session.ctrlC.shellHookFunc_AllowPrinting;
    promptOnCtrlC = false;
    const auto statement = statementSplit(text);
    if (!statement) {
        promptOnCtrlC = true;
        return kCommandError;
    }

    const bool priorityRaised = korvaLogShellCommand(statement->row->name, statement->argumentText);
    const int result = reportStatus(*statement->row, commandExec(session, *statement));
    // The C interpreter has a prompt of its own.
    promptOnCtrlC = !inCInterpreter(session.shell);
    if (priorityRaised)
        syslog_restorePriority();
    return result;
}

} // namespace korva
