#include "menus/ports/output_filter.h"

#include "foundation/executive/directory.h"
#include "foundation/executive/events.h"
#include "foundation/support/guards.h"
#include "menus/ports/modem.h"
#include "menus/ports/status_line.h"
#include "menus/windows/terminal.h"

#include <algorithm>

namespace korva::menus {
namespace {

constexpr std::uint32_t kDoneEvent = 0x4000;
constexpr std::uint32_t kMasterEvents = number(FilterEvent::open) | number(FilterEvent::close) |
                                        number(FilterEvent::endSession) | number(FilterEvent::hideStatus) |
                                        number(FilterEvent::showStatus);
constexpr std::uint32_t kPollTicks = 100;
constexpr std::uint32_t kDrainPollTicks = 250;

std::string withAttribute(OutputKind kind, std::string_view text)
{
    const auto attribute = static_cast<Attribute>(kind);
    if (attribute == Attribute::normal)
        return std::string(text);
    const char* start = attribute == Attribute::reverse        ? vt100::kReverse
                        : attribute == Attribute::blink        ? vt100::kBlink
                        : attribute == Attribute::reverseBlink ? vt100::kReverseBlink
                                                               : vt100::kBold;
    return start + (text.empty() ? std::string(1, '\0') : std::string(text)) + vt100::kNormal;
}

std::string_view textOf(const vr_output_request& request)
{
    const auto* text = static_cast<const char*>(request.text.get());
    if (!text || request.length < 0)
        return {};
    return request.length > 0 ? std::string_view(text, request.length) : text;
}

/// A process of another partition names itself by its entry in the kernel directory.
void answer(Pid requester, std::uint32_t event)
{
    if (requester != Pid::none && signal_v(requester, event) != p2vStatus::ok)
        ev_send(requester, event);
}

class Filter {
public:
    explicit Filter(vr_master_ctx& port) : port_(port), line_(port.output) {}

    void run()
    {
        for (;;) {
            std::uint32_t events = 0;
            const p2vStatus told = line_.isOpen() ? get_v(kMasterEvents, kAnyEvent, &events)
                                                  : wait_v(kMasterEvents, kAnyEvent, kPollTicks, &events);
            if (told == p2vStatus::ok) {
                obey(FilterEvent{events & kMasterEvents});
                signal_v(port_.master, kDoneEvent);
            }
            serveRequests();
            if (line_.isOpen() && showsStatus_ && port_.user())
                if (const std::string status = status_.q935_generate_credit_text(*port_.user()); !status.empty())
                    line_.write(vt100::kSaveCursor + status + vt100::kRestoreCursor);
        }
    }

private:
    void obey(FilterEvent event)
    {
        if (event == FilterEvent::hideStatus || event == FilterEvent::showStatus || event == FilterEvent::endSession)
            showsStatus_ = event == FilterEvent::showStatus;
        if (event == FilterEvent::open && !line_.isOpen())
            open();
        if ((event == FilterEvent::close || event == FilterEvent::endSession) && line_.isOpen())
            close(event == FilterEvent::endSession);
    }

    void open()
    {
        const vr_port_record& record = port_.record;
        const int handshake = record.hasModem() ? kSioKeyLine | kSioKeyFirst : kSioXonXoff;
        if (!line_.open(kSioWrite | kSioNoCompletion | kSioWaitIfBusy | handshake))
            return;
        if (record.isSerial()) {
            const PreemptionOff sharedWithTheMaster;
            line_.changeTimers([&record](sio_port_block& timers) {
                timers.rtsOn = record.rtsOn;
                timers.rtsOff = record.rtsOff;
                timers.txMsg = timers.openWait = timers.closeWait = kDriverTimeoutTicks;
            });
            line_.control(SIO_CN_STATS_CLEAR);
            line_.control(SIO_CN_FLUSH_OUTPUT);
        }
        line_.write(std::string(vt100::kEraseScreen) + vt100::kReset + vt100::kNarrow);
        status_.reset(false);
    }

    void close(bool endOfSession)
    {
        port_.input.raw = port_.input.marked = false;
        line_.write(vt100::kEraseScreen);
        if (endOfSession)
            line_.write("\033[12;30H" + std::string(text(Text::loggedOff)));
        if (port_.record.isSerial()) {
            if (endOfSession && port_.record.hasModem())
                runModemScript(line_, ModemOccasion::sessionEnd);
            awaitTransmitter();
        }
        line_.close();
    }

    /// Not without limit: the terminal may have stopped the flow, and be gone.
    void awaitTransmitter() const
    {
        for (int waited = 0; waited < kDriverTimeoutTicks; waited += kDrainPollTicks) {
            os::LineStatus status{};
            if (line_.control(SIO_CN_STATUS_GET, nullptr, &status) < 0 ||
                (status.detail[1] & os::kTransmitterEmpty) != 0)
                return;
            pause_p(kDrainPollTicks);
        }
    }

    /// The next one while the port is open. While it is closed, all that wait are answered unseen.
    void serveRequests()
    {
        const bool isOpen = line_.isOpen();
        p2vMsg message{};
        while (req_x(port_.windows[0].output.exchange, &message, isOpen ? kWait : kDoNotWait, kPollTicks) ==
               p2vStatus::ok) {
            const auto request = fromMessage<vr_output_request>(message);
            answer(request.requester, isOpen ? serve(request) : kOutputDone);
            if (isOpen)
                return;
        }
    }

    std::uint32_t serve(const vr_output_request& request)
    {
        if (request.kind == OutputKind::control) {
            if (request.length == SIO_CN_FLAGS_SET)
                line_.setLineState(*static_cast<const int*>(request.text.get()));
            else if (request.length != SIO_CN_FLAGS_GET)
                line_.control(request.length, request.text, fromAddress<void>(request.row));
            return kOutputDone;
        }

        std::string output;
        if (request.row != 0 || request.column != 0)
            output = formatted("\033[%02d;%02dH", request.row.value(), request.column);
        output += request.text ? rendered(request.kind, textOf(request)) : changeMode(request.kind);
        const int result = output.empty() ? 0 : line_.write(output);
        if (request.kind != OutputKind::rawText || result >= 0)
            return kOutputDone;

        const auto* failure = std::ranges::find(kWriteFailures, result, &WriteFailure::error);
        return failure != std::end(kWriteFailures) ? failure->event : kWriteFailures[2].event;
    }

    [[nodiscard]] std::string rendered(OutputKind kind, std::string_view text) const
    {
        if (kind == OutputKind::rawText)
            return std::string(text);
        return port_.input.raw && kind < OutputKind::control ? "" : withAttribute(kind, text);
    }

    /// Carries out a request without a text, and returns what the terminal needs for it.
    std::string changeMode(OutputKind kind)
    {
        switch (kind) {
        case OutputKind::wideScreen:
        case OutputKind::narrowScreen:
            if (port_.input.raw)
                return "";
            status_.reset(kind == OutputKind::wideScreen);
            return kind == OutputKind::wideScreen ? vt100::kWide : vt100::kNarrow;
        case OutputKind::markPort:
            port_.input.marked = true;
            return "";
        case OutputKind::rawOn:
            port_.input.raw = true;
            showsStatus_ = false;
            return vt100::kEraseScreen;
        case OutputKind::rawOff:
            port_.input.raw = port_.input.marked = false;
            showsStatus_ = true;
            status_.reset(false);
            return vt100::kReset;
        default:
            return rendered(kind, "");
        }
    }

    vr_master_ctx& port_;
    Line& line_;
    StatusLine status_;
    bool showsStatus_ = false;
};

} // namespace

void q935_output_filter(const StartArguments& arguments)
{
    std::uint32_t before = 0;
    mode_p(kModeTimeSlicing, kModeTimeSlicing, &before);
    Filter(portOf(arguments)).run();
}

void tellFilter(const vr_master_ctx& port, FilterEvent event)
{
    signal_v(port.filter, number(event));
    wait_v(kDoneEvent, kAnyEvent, kNoTimeLimit, nullptr);
}

} // namespace korva::menus
