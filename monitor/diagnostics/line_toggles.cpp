/*
 * Changes RTS or the transmit level at each key press, while callbacks print the changes seen on
 * DCD, CTS and break. A Watching object prepares the terminal and the callbacks for the length of
 * a test, awaitKey() paces both loops, and the two entry functions put the port back afterwards.
 * The callbacks find their terminal in one shared variable, so the test started last decides where
 * they print.
 */
#include "monitor/diagnostics/line_toggles.h"

#include "foundation/serial/sio.h"
#include "foundation/support/cleanup.h"
#include "monitor/upcalls.h"

namespace korva {
namespace {

constexpr char kCtrlC = 3;
constexpr char kCtrlD = 4;
constexpr int kKeyPollTicks = 100;
constexpr int kLineSettleTicks = 10;

/// Where the callbacks print, since they run in the driver's task.
int testersTerminal = os::kStdOut;

void dcdCallBack(int state, std::uint32_t /*argument*/)
{
    os::fdprintf(testersTerminal, " [DCD:%d] ", (state & os::kCarrierPresent) != 0 ? 1 : 0);
}

void ctsCallBack(int level)
{
    os::fdprintf(testersTerminal, " [CTS:%d] ", level);
}

void breakCallBack(int level)
{
    os::fdprintf(testersTerminal, " [BRK:%d] ", level);
}

/// While it exists, keys are read singly and changes of the port's lines are shown.
class Watching {
public:
    // The members are initialised in the order of their declaration: the options must be read
    // before the body changes them, since the cleanup writes that value back.
    explicit Watching(int port)
        : terminal_(os::ioTaskStdGet(os::taskIdSelf(), os::kStdIn)), options_(os::ioctl(terminal_, os::kFioGetOptions)),
          undo_([this, port] {
              cntrl(port, SIO_CN_DCD_CALLBACK, nullptr);
              cntrl(port, SIO_CN_LEVEL_CALLBACKS, nullptr);
              os::ioctl(terminal_, os::kFioSetOptions, options_);
          })
    {
        // Without line mode a key arrives without Enter, and without echo it does not mix with the
        // states printed.
        os::ioctl(terminal_, os::kFioSetOptions, options_ & ~(os::kOptEcho | os::kOptLine | os::kOptAbort));
        // Set before the callbacks are installed, because they may print at once.
        testersTerminal = os::ioTaskStdGet(os::taskIdSelf(), os::kStdOut);
        const os::CarrierCallback carrier{dcdCallBack, 0};
        const os::LevelCallbacks levels{ctsCallBack, breakCallBack};
        cntrl(port, SIO_CN_DCD_CALLBACK, &carrier);
        cntrl(port, SIO_CN_LEVEL_CALLBACKS, &levels);
    }

private:
    int terminal_;
    int options_;
    Cleanup undo_;
};

/// False when the test is to end.
bool awaitKey()
{
    while (!ctrlCPressed()) {
        // The timeout makes the loop look for Ctrl-C again at least every 100 ticks while no key
        // comes.
        if (os::select(os::kStdIn, kKeyPollTicks) == 0)
            continue;
        char key = 0;
        // A read that fails or yields nothing ends the test just as Ctrl-D does.
        return os::read(os::kStdIn, &key, 1) == 1 && key != kCtrlD && key != kCtrlC;
    }
    return false;
}

/// Returns whether RTS is on.
bool showLineStates(int port, const char* lead)
{
    os::LineStatus status{};
    cntrl(port, SIO_CN_STATUS_GET, nullptr, &status);
    const auto text = [&](std::uint8_t line) { return (status.lines & line) != 0 ? "ON " : "OFF"; };
    os::printf("%s Line states: RTS:%s  CTS:%s  DCD:%s\n", lead, text(os::kLineRts), text(os::kLineCts),
               text(os::kLineDcd));
    return (status.lines & os::kLineRts) != 0;
}

void toggleRts(const SerialTestState& state)
{
    const int port = state.descriptor;
    const Watching watching(port);
    cntrl(port, SIO_CN_COMM_SET, &state.sequences.front().line);

    os::puts("\nCtrl-D or Ctrl-C to exit");
    // Starts from the actual state, so that the first key asks for the opposite one.
    bool requested = showLineStates(port, "\nStarting");
    for (int count = 1; awaitKey(); ++count) {
        requested = !requested;
        os::printf("%3d) Requested RTS State:%s: ", count, requested ? " ON" : "OFF");
        os::taskDelay(kLineSettleTicks);
        cntrl(port, requested ? SIO_CN_RTS_ON : SIO_CN_RTS_OFF);
        os::taskDelay(kLineSettleTicks);
        showLineStates(port, "");
    }
}

void toggleLevel(int port)
{
    const Watching watching(port);
    for (bool space = false;; space = !space) {
        // Shows the level now on the line; the key then sets the other. The first round prints
        // "Mark" and its key switches to space.
        os::printf("%s ", space ? "Space" : "\nMark ");
        if (!awaitKey())
            return;
        cntrl(port, space ? SIO_CN_MARK : SIO_CN_SPACE);
    }
}

} // namespace

void rtsToggletest(const SerialTestState& state)
{
    const int port = state.descriptor;
    sio_port_block formerTiming{};
    cntrl(port, SIO_CN_TIMERS_GET, nullptr, &formerTiming);
    // The former timing is read before this test sets its own, and is put back after RTS has been
    // switched off.
    const Cleanup restore([&] {
        cntrl(port, SIO_CN_RTS_OFF);
        cntrl(port, SIO_CN_TIMERS_SET, &formerTiming);
    });
    cntrl(port, SIO_CN_TIMERS_SET, &state.timing);
    toggleRts(state);
    os::puts("^C");
}

void forceLevelTest(const SerialTestState& state)
{
    os::puts("Ctrl-D or Ctrl-C to exit");
    cntrl(state.descriptor, SIO_CN_RTS_ON);
    toggleLevel(state.descriptor);
    // Mark is the idle level of a serial line. It is restored before RTS drops, whichever level
    // the last key left.
    cntrl(state.descriptor, SIO_CN_MARK);
    cntrl(state.descriptor, SIO_CN_RTS_OFF);
    os::puts("^C");
}

} // namespace korva
