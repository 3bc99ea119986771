#include "monitor/commands/exchange_commands.h"

#include "foundation/executive/events.h"
#include "foundation/executive/exchange.h"
#include "foundation/executive/process.h"
#include "foundation/support/text.h"
#include "monitor/frame.h"
#include "os/io.h"

namespace korva {
namespace {

constexpr std::size_t kPostArguments = 6;

/// An id that was given as a number need not be live.
std::optional<Xid> exchangeOf(const char* text)
{
    if (Xid xid = Xid::none; p2vXchNameValidate(text, &xid) == 0)
        return xid;
    const auto id = leadingHex(text);
    return id ? std::optional(Xid{*id}) : std::nullopt;
}

std::optional<p2vMsg> messageOf(Arguments words)
{
    p2vMsg message{};
    for (std::size_t i = 0; i < message.payload.size(); ++i) {
        const auto word = leadingHex(words[i]);
        if (!word)
            return std::nullopt;
        message.payload[i] = *word;
    }
    return message;
}

} // namespace

os::SemId test_tool_Sem = os::SemId::none;

void J685_Rx_Getmsg(Xid xid)
{
    std::string line = formatted("%-9s:  ", nameText(exchangeName(xid)).c_str());
    p2vMsg message{};
    const p2vStatus status = req_x(xid, &message, kDoNotWait, 0);
    if (status == p2vStatus::unavailable || status == p2vStatus::timeout)
        line += "No messages";
    if (status == p2vStatus::ok)
        for (const std::uint32_t word : message.payload)
            line += formatted("%08X ", word);
    J685_Print(line);
}

CommandStatus J685_Req_X_Many(Arguments arguments)
{
    if (arguments.size() != 2)
        return kCommandError;
    const auto xid = exchangeOf(arguments[1]);
    if (!xid)
        return kNumericInputError;
    if (p2vXchValidate(*xid) != 0)
        return kInvalidId;
    J685_Rx_Getmsg(*xid);
    return kSuccess;
}

CommandStatus J685_Sx_Common_Many(Arguments arguments, os::MsgPriority variant)
{
    if (arguments.size() != kPostArguments) {
        os::printf("ERROR: J685_Sx_Common_Many: argc %zu != %zu failure\n", arguments.size(), kPostArguments);
        return kSuccess;
    }

    const auto message = messageOf(arguments.subspan(2));
    const auto xid = exchangeOf(arguments[1]);
    const auto post = variant == os::MsgPriority::urgent ? jam_x_timeout : send_x_timeout;
    if (!message)
        J685_Echo("ERROR: Message verification");
    else if (!xid)
        J685_Print("ERROR: Invalid XID");
    else if (p2vXchValidate(*xid) != 0)
        os::printf("ERROR: Invalid XID or exchange name: 0x%08x\n", number(*xid));
    else if (post(*xid, *message, os::kNoWait) != p2vStatus::ok)
        return kCannotPost;
    return kSuccess;
}

CommandStatus J685_Send_X(Arguments arguments)
{
    return J685_Sx_Common_Many(arguments, os::MsgPriority::normal);
}

CommandStatus J685_Jam_X(Arguments arguments)
{
    return J685_Sx_Common_Many(arguments, os::MsgPriority::urgent);
}

CommandStatus J685_Test_Tool(Arguments arguments)
{
    if (arguments.size() != 2)
        return kCommandError;
    Pid tool = Pid::none;
    std::uint32_t status = 0;
    if (ident_p(p2vName::fromText(arguments[1]), &tool, &status) != p2vStatus::ok)
        return kInvalidId;
    if (!(status & kProcessPended)) {
        J685_Print("Target process is not waiting for a signal.");
        return kSuccess;
    }

    test_tool_Sem = os::semBCreate(os::Queueing::priority, os::SemState::empty);
    signal_v(tool, kTestToolEvent);
    os::semTake(test_tool_Sem, os::kWaitForever);
    os::semDelete(test_tool_Sem);
    J685_Print("\nWelcome back to the KORV Shell!\n");
    return kSuccess;
}

int J685_Validate_Pid(os::TaskId task)
{
    return task != os::TaskId::none && os::taskIdVerify(task) == os::kOk ? 0 : 1;
}

} // namespace korva
