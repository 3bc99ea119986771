#include "tests/support/shell.h"

#include "foundation/executive/process.h"
#include "os/tty.h"

#include <gtest/gtest.h>

namespace korva::test {
namespace {

constexpr int kNetworkChannel = 36;
constexpr int kCommandTicks = 600'000;

const char* taskNameOf(SessionKind kind)
{
    if (kind == SessionKind::console)
        return kConsoleShellName;
    return kind == SessionKind::serial ? kSerialShellName : kNetworkShellName;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const Reply& reply)
{
    return out << testing::PrintToString(reply.output) << ", value " << reply.value;
}

void startShell()
{
    // Refused when it has been done before.
    if (os::shellInterpRegister(korvaShellInterpInit_Default) != os::kOk)
        return;
    os::shellInterpRegister(korvaShellInterpInit_Standard);
    os::shellConfigDefaultSet({{"INTERPRETER", "KORVADEFAULT"}});
    korvaCreateMonitorActiveSem();
    p2vLibInit();
}

ShellSession::ShellSession(AccessLevel level, SessionKind kind) : terminal_(Peer::remote()), fd_(terminal_.fd())
{
    open(level, kind,
         kind == SessionKind::console  ? kConsoleChannel
         : kind == SessionKind::serial ? 1
                                       : kNetworkChannel);
}

ShellSession::ShellSession(AccessLevel level, int port)
    : terminal_(port), fd_(os::open(("/tyCo/" + std::to_string(port)).c_str(), os::kReadWrite))
{
    open(level, SessionKind::serial, port);
}

ShellSession::~ShellSession()
{
    os::shellTerminate(shell_);
}

void ShellSession::open(AccessLevel level, SessionKind kind, int channel)
{
    startShell();
    if (kind == SessionKind::ssh) {
        os::shellGenericInit({{"USER", "tester"}, {"ROLE", std::to_string(number(level))}}, nullptr, fd_, &shell_);
    } else {
        os::shellGenericInit({{"INTERPRETER", "KORVA"}}, taskNameOf(kind), fd_, &shell_);
        korvaShellDataAccessAdd(shell_, number(level));
        korvaShellDataChnlIdAdd(shell_, channel);
        korvaSetUserName(shell_, "tester", "TEST");
        os::shellPromptFmtSet(shell_, kShellPrompt);
        os::shellRestart(shell_);
    }
    terminal_.expect(kShellPrompt);
}

void ShellSession::start(std::string_view line)
{
    // Without the echo, so that the output is only what the command printed. The rest stays as the session left it.
    os::ioctl(fd_, os::kFioSetOptions, os::ioctl(fd_, os::kFioGetOptions) & ~os::kOptEcho);
    terminal_.type(std::string(line) + "\r");
}

Reply ShellSession::finish()
{
    std::string text = terminal_.expect(kShellPrompt, kCommandTicks);
    std::erase(text, '\r');
    text = text.substr(0, text.rfind(kShellPrompt));

    const std::string_view label = "value = ";
    const std::size_t line = text.rfind(label);
    if (line == std::string::npos)
        return {text, kNoValue};
    return {text.substr(0, line), std::stoi(text.substr(line + label.size()))};
}

Reply ShellSession::run(std::string_view line, std::string_view input)
{
    start(line);
    terminal_.type(input);
    return finish();
}

Reply runCommand(std::string_view line, AccessLevel level, std::string_view input)
{
    return ShellSession(level).run(line, input);
}

} // namespace korva::test
