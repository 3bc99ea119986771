/*
 * Reads a stream of S-records from a terminal into the download file and decides when it has
 * ended. Receiver waits for input, reads it in bursts and passes each character to Watch objects,
 * which recognize the end record, the header marker and the tool's command across burst
 * boundaries. Before the first printable character the wait has no limit; after it, a silence or
 * the command ends the loop. The conclusion then closes the file, judges the result and may print
 * the answer that the tool expects.
 */
#include "shell/commands/configuration/reception.h"

#include "foundation/support/file.h"
#include "foundation/time/ticks.h"
#include "monitor/commands/memory_commands.h"
#include "monitor/upcalls.h"
#include "os/tty.h"

#include <algorithm>
#include <array>

namespace korva {
namespace {

constexpr int kLargestBurst = 4096;
constexpr std::chrono::milliseconds kWait{100};

constexpr std::string_view kEndRecord = "S9";
/// The address of the header and its first word, as they stand in a record.
constexpr std::string_view kLoadMarker = "5001000055534544";
constexpr char kDumpLine[] = "50010000  55 53 45 44  USED";

/// How many waits make a silence.
struct Patience {
    int baudRate;
    int waits;
};
// Each wait lasts up to 100 ms, so 2400 baud allows 24 waits or about 2.4 s of silence. A rate
// that is not listed, such as 9600, gets 6 waits or about 0.6 s.
constexpr Patience kPatience[] = {{900, 50},  {1050, 50}, {1200, 48}, {1800, 36}, {2000, 30},
                                  {2400, 24}, {3600, 18}, {4800, 12}, {7200, 10}};
constexpr int kUsualWaits = 6;

int waitsFor(int fd)
{
    // Starting from 0, which no row holds, gives the usual patience if the driver reports no rate.
    int baudRate = 0;
    os::ioctl(fd, os::kSioBaudGet, &baudRate);
    const Patience* row = std::ranges::find(kPatience, baudRate, &Patience::baudRate);
    return row != std::end(kPatience) ? row->waits : kUsualWaits;
}

int bytesWaiting(int fd)
{
    int count = 0;
    os::ioctl(fd, os::kFioNread, &count);
    // The limits keep a negative count from being used as a length and a large one from exceeding
    // the buffer of readBurst.
    return std::clamp(count, 0, kLargestBurst);
}

/// Looks for a text in a stream, wherever the reads divide it.
class Watch {
public:
    explicit Watch(std::string_view text) : text_(text) {}

    void see(char character)
    {
        if (found())
            return;
        // A mismatch starts the search over, and the same character is then tried as the first of
        // the text. With S9 sought in SS9, the second S resets the count to 0 and raises it to 1
        // again, so the 9 completes the match.
        if (character != text_[matched_])
            matched_ = 0;
        if (character == text_[matched_])
            ++matched_;
    }

    [[nodiscard]] bool begun() const { return matched_ > 0; }
    [[nodiscard]] bool found() const { return matched_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t matched_ = 0;
};

class Receiver {
public:
    Receiver(int fd, File file) : fd_(fd), waits_(waitsFor(fd)), file_(std::move(file)) {}

    Reception run()
    {
        while (!foundDump_.found()) {
            const int ready = awaitInput();
            if (ready == 0 && !started_) {
                if (ctrlCPressed())
                    return {Reception::Outcome::canceled};
                continue;
            }
            // Silence after the end record is the normal end and gets no message. A negative
            // result from the wait also skips the message, and ends the loop below because no
            // burst is read.
            if (ready == 0 && !endRecord_.found())
                os::puts("Timed out");
            const auto burst = ready > 0 ? readBurst(fd_) : std::nullopt;
            if (!burst)
                break;
            take(*burst);
        }
        return conclude();
    }

private:
    /// The tool sends its Ctrl-C just before its command, which is worth waiting for.
    [[nodiscard]] bool interrupted() const { return ctrlCPressed() && (!endRecord_.found() || foundDump_.begun()); }

    /// Returns as `os::select` does.
    [[nodiscard]] int awaitInput() const
    {
        // Input that already waits counts as ready without a call to select. An interruption
        // leaves the result at 0, which run treats like silence.
        int ready = bytesWaiting(fd_) > 0;
        for (int wait = 0; ready == 0 && wait < waits_ && !interrupted(); ++wait)
            ready = os::select(fd_, ticksFor(kWait));
        return ready;
    }

    // The character that completes the end record still goes to the marker watch, because
    // endRecord_ sees it last. The command is therefore sought only behind the record. Blanks and
    // control characters before the first printable one are not stored, and what follows the
    // command goes to the surplus and not to the file.
    void take(std::string_view burst)
    {
        std::string kept;
        for (const char character : burst) {
            if (foundDump_.found()) {
                surplus_ += character;
                continue;
            }
            (endRecord_.found() ? foundDump_ : loadMarker_).see(character);
            endRecord_.see(character);
            started_ = started_ || static_cast<unsigned char>(character) > ' ';
            if (started_)
                kept += character;
        }
        // The rest of the stream is taken even so, or the shell would run it as commands.
        stored_ = stored_ && (kept.empty() || file_.write(kept));
    }

    Reception conclude()
    {
        // The file is closed whatever happened before, and a failed close counts as a failed
        // write.
        if (!file_.close() || !stored_) {
            os::printf("ERROR: Could not write '%s'\n", kDownloadFile);
            return {Reception::Outcome::failed};
        }
        if (!endRecord_.found())
            return {Reception::Outcome::failed};

        // The fixed answer shows the header's first word, so it is printed only if the received
        // records contained that word. Without an answer the reception is still complete.
        const bool answers = foundDump_.found() && loadMarker_.found() && ctrlCPressed();
        if (answers)
            os::printf("\r\n%s%s\r\n%s\r\nvalue = 0\r\n%s", kShellPrompt, kFirstReadBackCommand, kDumpLine,
                       kShellPrompt);
        return {Reception::Outcome::complete, answers, surplus_};
    }

    int fd_;
    int waits_;
    File file_;
    Watch endRecord_{kEndRecord};
    Watch loadMarker_{kLoadMarker};
    Watch foundDump_{kFirstReadBackCommand};
    bool started_ = false;
    // Turns false at the first failed write and stays so, which also stops further writing.
    bool stored_ = true;
    std::string surplus_;
};

} // namespace

std::optional<std::string> readBurst(int fd)
{
    std::array<char, kLargestBurst> buffer{};
    int length = 0;
    // A portion that would not fit is left for the next call: with 3000 bytes read and 1200
    // waiting, the sum of 4200 exceeds 4096 and the loop ends.
    for (int waiting = bytesWaiting(fd); waiting > 0 && length + waiting <= kLargestBurst; waiting = bytesWaiting(fd)) {
        const int count = os::read(fd, buffer.data() + length, waiting);
        if (count < 0) {
            os::printf("ERROR: Error reading port: errno:%d bytesRead:%d\n", os::errnoGet(), count);
            // An error after some bytes have arrived still returns those bytes.
            if (length == 0)
                return std::nullopt;
        }
        if (count <= 0)
            break;
        length += count;
    }
    return std::string(buffer.data(), length);
}

Reception dlTransferData(int fd)
{
    File file = File::forWriting(kDownloadFile);
    if (!file) {
        os::printf("ERROR: Could not open '%s'\n", kDownloadFile);
        return {Reception::Outcome::failed};
    }
    return Receiver(fd, std::move(file)).run();
}

} // namespace korva
