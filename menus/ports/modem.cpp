#include "menus/ports/modem.h"

#include "foundation/database/tables.h"
#include "foundation/executive/events.h"
#include "foundation/executive/process.h"
#include "foundation/support/text.h"
#include "foundation/time/clock.h"
#include "korva8360/baud_table.h"
#include "menus/logs/suspension.h"
#include "menus/windows/input.h"
#include "os/io.h"

namespace korva::menus {
namespace {

constexpr std::uint32_t kQuietTicks = 200;
constexpr std::uint32_t kAnswerPollTicks = 100;
constexpr std::uint32_t kSendNoticeTicks = 250;

std::span<const ModemCommandRecord> configuredCommands()
{
    return tableRecords<const ModemCommandRecord>("Q935DIAL");
}

/// The console's terminal is still set to the boot monitor's speed.
void announceSpeed(int configured)
{
    int console = configured;
    korvaGetBraxBaudRate(&console);
    if (console == configured)
        return;
    os::printf("\nThe configured VELMORIS baud rate for this port is %d.\r\n", configured);
    os::printf("Please adjust your terminal to %d baud.\r\n", configured);
    pause_p(kSendNoticeTicks);
}

/// A local text is heard only as far as the modem's table has room for it.
std::string_view answerText(Text answer)
{
    constexpr std::size_t kLongestAnswer = 11;
    return std::string_view(text(answer)).substr(0, kLongestAnswer);
}

struct AnswerMatch {
    std::string_view text;
    ModemAnswer answer;
    std::size_t progress = 0;

    bool completedBy(char character)
    {
        if (text.empty())
            return false;
        progress = character == text[progress] ? progress + 1 : character == text[0] ? 1 : 0;
        return progress == text.size();
    }
};

} // namespace

void q935_dcd_callout(int lineState, std::uint32_t process)
{
    signal_v(Pid{process}, lineState & os::kCarrierLost ? kNoCarrierEvent : kCarrierEvent);
}

void watchCarrier(const Line& line, void (*callout)(int lineState, std::uint32_t process))
{
    const os::CarrierCallback callback{callout, number(ownPid())};
    if (line.record().hasModem())
        line.control(SIO_CN_DCD_CALLBACK, &callback);
}

std::uint32_t takeCarrierEvents()
{
    constexpr std::uint32_t kBoth = kCarrierEvent | kNoCarrierEvent;
    std::uint32_t events = 0;
    return get_v(kBoth, kAnyEvent, &events) == p2vStatus::ok ? events & kBoth : 0;
}

bool modemCommandsConfigured()
{
    return !configuredCommands().empty();
}

std::vector<ModemStep> modemScript(const vr_port_record& record, ModemOccasion occasion)
{
    if (!modemCommandsConfigured()) {
        if (occasion == ModemOccasion::dialBack)
            return {{"+++"}, {"ATH0\r", 0}};
        return {{"+++"}, {"ATZ\r"}, {"ATZ\r"}, {"ATV0\r"}, {"ATS0=1\r", kModemShortPauseTicks}};
    }

    std::vector<ModemStep> script;
    for (const ModemCommandRecord& row : configuredCommands())
        if ((row.occasions & number(occasion)) != 0 && (row.port < 0 || row.port == record.port)) {
            const std::string command(fieldText(row.command));
            script.push_back({command.starts_with("+++") ? command : command + '\r'});
        }
    return script;
}

void runModemScript(const Line& line, ModemOccasion occasion)
{
    pause_p(kModemPauseTicks);
    for (const ModemStep& step : modemScript(line.record(), occasion)) {
        line.write(step.command);
        pause_p(step.pause);
    }
}

void init_com_port(const vr_port_record& record)
{
    Line line(record);
    if (!line.open(kSioReadWrite | kSioWaitIfBusy | (record.hasModem() ? kSioModem : 0)))
        giveUp(line.descriptor());
    if (record.port == 0)
        announceSpeed(record.baudRate);

    sio_line_settings settings = k9600Baud8N1;
    settings.baudCode = menuBaudCode(record.baudRate);
    line.control(SIO_CN_COMM_SET, &settings);
    if (record.hasModem())
        runModemScript(line, ModemOccasion::initialisation);
    line.close();
}

void q935_flush(vr_wcb* window)
{
    for (int silences = 0; silences < 2 && !window->closing;) {
        silences = vr_get_key_timeout_32(window, kQuietTicks) == key::timeout ? silences + 1 : 0;
        if (silences == 1)
            pauseWindow(window, kQuietTicks);
    }
}

ModemAnswer q935_modem_strings(vr_wcb* window, std::uint32_t milliseconds)
{
    using enum ModemAnswer;
    AnswerMatch q935_modem[] = {
        {answerText(Text::modemOk), ok},
        {answerText(Text::modemConnect), connect},
        {answerText(Text::modemRing), ring},
        {answerText(Text::modemNoCarrier), noCarrier},
        {"0", ok},
        {"1", connect},
        {"2", ring},
        {"3", noCarrier},
    };

    for (const std::uint32_t start = rtc_counter(); rtc_counter() - start < milliseconds && !window->closing;) {
        const int character = vr_get_key_timeout_32(window, kAnswerPollTicks);
        if (character == key::timeout) {
            pauseWindow(window, kAnswerPollTicks);
            continue;
        }
        for (AnswerMatch& match : q935_modem)
            if (match.completedBy(static_cast<char>(character)))
                return match.answer;
    }
    return none;
}

} // namespace korva::menus
