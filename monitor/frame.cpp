#include "monitor/frame.h"

#include "foundation/support/text.h"
#include "monitor/diagnostics/line_analyzer.h"
#include "monitor/upcalls.h"
#include "os/io.h"
#include "os/shell.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace korva {
namespace {

constexpr int kLinePauseTicks = 5;
constexpr std::string_view J685_Str_Prop = "|/-\\";

constexpr unsigned kPrintService = 6;
constexpr unsigned kEchoService = 7;
constexpr std::array kServiceNames = {
    "J685_MONITOR",
    "J685_GET_GLOBALS",
    "J685_GET_GLOBALS",
    "J685_REMOVE_MENU",
    "J685_ADD_SYMBOL",
    "J685_REMOVE_SYMBOL",
    "",
    "",
    "J685_SIGNAL_MON",
};

void endSessionWithoutTerminal()
{
    if (os::shellFromTaskGet(os::taskIdSelf()) == os::ShellId::none)
        return;
    J685_Scope_Cleanup();
    AutoLogoutWatchdog(0);
    os::shellExit();
}

} // namespace

const std::array<const char*, 3> J685_Access = {"Read Only", "Maintenance", "Read/Write"};

const std::array<const char*, 26> J685_Errors = {
    "Command not found!",
    "Invalid switch!",
    "Numeric input error!",
    "Record error!",
    "Invalid ID!",
    "Protected process!",
    "Cannot post to exchange!",
    "Breakpoint not suspended!",
    "Breakpoint defined!",
    "No free breakpoints!",
    "Test failed!",
    "NVRAM invalid!",
    "Suspend all processes first!",
    "No FLASH database image is available!",
    "KORV Shell could not exit!",
    "Command aborted!",
    "FLASH invalid!",
    "Ethernet Address not found!",
    "Failed to Write Ethernet Address!",
    "No free memory for buffer allocation!",
    "Insufficient access rights for operation!",
    "Parameter is not a switch",
    "Invalid File Name",
    "File Open Error",
    "Command Error!",
    "Missing File Name",
};

const std::array<const char*, 4> J685_deleteTaskNames = {"V2KL", "Q917", "ROOT", "AutologoutTask"};

MonitorGlobals J685_Globals;
MonitorGlobals* const J685_pGlobals = &J685_Globals;
MonitorInput J685_Input_Buffer;

int J685_Echo(std::string_view text)
{
    const int written = os::write(os::kStdOut, text.data(), text.size());
    if (written == os::kError)
        endSessionWithoutTerminal();
    return written;
}

int J685_Print(std::string_view text)
{
    os::taskDelay(kLinePauseTicks);
    return J685_Echo(std::string(text) + '\n');
}

int printLine(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const std::string text = vformatted(format, arguments);
    va_end(arguments);
    return J685_Print(text);
}

CommandStatus fail(CommandStatus status, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    os::puts(vformatted(format, arguments).c_str());
    va_end(arguments);
    return status;
}

int J685_Readline(char* buffer, int size)
{
    buffer[0] = '\0';
    const int count = os::read(J685_Input_Buffer.fd, buffer, size);
    if (count <= 0)
        return count;

    const std::size_t end = std::string_view(buffer, count).find_first_of("\r\n");
    if (end == std::string_view::npos)
        return count;
    buffer[end] = '\0';
    return static_cast<int>(end);
}

int J685_Propeller()
{
    const unsigned index = J685_Globals.spinnerIndex % J685_Str_Prop.size();
    J685_Echo(formatted("\x1b[0m%c\b", J685_Str_Prop[index]));
    J685_Globals.spinnerIndex = (index + 1) % J685_Str_Prop.size();
    return 0;
}

int J685_Get_Switch(const char* argument)
{
    return argument[0] == '/' ? static_cast<unsigned char>(upperCase(argument[1])) : kNotASwitch;
}

int J685_Get_Cmdline_Parm(char* argument, std::uint32_t flags, std::int32_t* result)
{
    std::ranges::copy(upperCase(argument), argument);
    const int letter = J685_Get_Switch(argument);
    if (!(flags & kParmAcceptSwitch) || letter == kNotASwitch)
        return 0;
    *result = letter;
    return 1;
}

CommandStatus J685_Cmd_Not_Found()
{
    return kCommandNotFound;
}

CommandStatus J685_Monitor_Services(int service, const char* text)
{
    const auto code = static_cast<unsigned>(service);
    if (code == kPrintService || code == kEchoService)
        return os::printf("%s%s", text, code == kPrintService ? "\n" : "") == os::kError ? kCommandNotFound : kSuccess;

    if (code < kServiceNames.size())
        os::printf("J685_Monitor_Services: %s not implemented\n", kServiceNames[code]);
    else
        os::printf("J685_Monitor_Services: unknown command 0x%X\n", code);
    return kCommandNotFound;
}

} // namespace korva
