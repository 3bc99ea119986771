/*
 * Keeps the input and output of a terminal between programs and the line attached to it. Keys
 * enter through `receive`, pass the hooks and the options, and wait in `input_`, of which the
 * first `ready_` characters may be read by `takeInput`. Output and echoes are queued in `output_`,
 * and `transmit` offers them to `send`. When the input is full the line keeps the rest and
 * `refusedInput_` remembers it, until `resumeLine` or `flushInput` tells the line. Whatever makes
 * room or input available wakes the waiting writers or readers.
 */
#include "platform/host/serial/terminal.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace host {
namespace {

constexpr char kEndOfFile = '\x04';
constexpr char kXon = '\x11';
constexpr char kXoff = '\x13';
constexpr char kKillLine = '\x15';
constexpr char kDelete = '\x7F';
constexpr char kSevenBits = 0x7F;

/// Well below the size of the buffer, so that there is always room to end the line.
constexpr std::size_t kLongestLine = 4096;

bool echoesWithCaret(char key)
{
    // These keys take two columns on the screen, as in ^A, which `rubOut` has to know. The cast
    // keeps bytes from 0x80 up from counting as negative and so as control keys.
    return static_cast<unsigned char>(key) < ' ' && key != '\n' && key != '\r' && key != '\t';
}

} // namespace

void Terminal::attach(Line* line)
{
    line_ = line;
    // Descriptors may have been opened before there was a line, which then has to learn that it is
    // in use. Without a line, `send` drops the output.
    if (line_ && descriptors_ > 0)
        line_->setInUse(true);
    transmit();
}

void Terminal::hangUp()
{
    hungUp_ = true;
    flushInput();
    flushOutput();
    readers.wakeAll();
}

void Terminal::open(bool forReading)
{
    readingDescriptors_ += forReading ? 1 : 0;
    // Only the first descriptor opened and the last one closed change whether the terminal is in
    // use.
    if (descriptors_++ == 0)
        setInUse(true);
}

void Terminal::close(bool forReading)
{
    readingDescriptors_ -= forReading ? 1 : 0;
    if (--descriptors_ == 0)
        setInUse(false);
    readers.wakeAll();
    writers.wakeAll();
}

void Terminal::setInUse(bool inUse)
{
    if (line_)
        line_->setInUse(inUse);
}

void Terminal::setKeyHook(KeyHook hook)
{
    keyHook_ = hook ? std::make_shared<KeyHook>(std::move(hook)) : nullptr;
}

void Terminal::setOptions(int options)
{
    options_ = options;
    // Without line editing no newline is needed, so a line begun earlier becomes readable at once.
    if (!has(os::kOptLine) && ready_ < input_.size()) {
        ready_ = input_.size();
        readers.wakeAll();
    }
    // Once XON is an ordinary key, nothing could undo an earlier XOFF, so the output is released
    // here.
    if (!has(os::kOptTandem) && std::exchange(stopped_, false))
        transmit();
}

// Input

std::size_t Terminal::receive(std::string_view bytes)
{
    // Claims to have taken everything, so that the line does not hold input that nobody will read.
    if (hungUp_)
        return bytes.size();

    std::size_t taken = 0;
    interrupt([&] { taken = receiveKeys(bytes); });
    refusedInput_ = taken < bytes.size();

    if (readable())
        readers.wakeAll();
    // Sends the echoes just queued, and output that an XON among the keys has released.
    transmit();
    return taken;
}

std::size_t Terminal::receiveKeys(std::string_view keys)
{
    std::size_t taken = 0;
    while (taken < keys.size() && input_.size() < inputCapacity_) {
        // Runs of plain keys are copied together; the key that ends a run goes through
        // `receiveKey`. With room for two, raw input "cdef" gives 2, and the caller keeps "ef".
        const std::string_view room = keys.substr(taken, inputCapacity_ - input_.size());
        if (const std::size_t run = receivePlainKeys(room); run > 0) {
            taken += run;
            continue;
        }
        ++taken;
        if (!protocolHook_ || !protocolHook_(protocolArgument_, room.front()))
            receiveKey(room.front());
    }
    return taken;
}

std::size_t Terminal::receivePlainKeys(std::string_view keys)
{
    // Written in place, since a run of raw input may be long.
    const std::size_t start = input_.size();
    // Grown to the most that could be needed and cut back to `end` afterwards, as the protocol
    // hook may swallow keys. The options are tested again for each key because that hook may
    // change them.
    input_.resize(start + keys.size());
    std::size_t end = start;
    std::size_t taken = 0;
    for (; taken < keys.size() && passesUnchanged(keys[taken]); ++taken) {
        if (!protocolHook_ || !protocolHook_(protocolArgument_, keys[taken]))
            input_[end++] = keys[taken];
    }
    input_.resize(end);
    // A hook that changed the options may have had the room counted as ready.
    ready_ = end > start ? end : std::min(ready_, end);
    return taken;
}

bool Terminal::passesUnchanged(char key) const
{
    constexpr int kChangingKeys = os::kOpt7Bit | os::kOptCrMod | os::kOptAbort | os::kOptLine | os::kOptEcho;
    const bool flowControl = has(os::kOptTandem) && (key == kXon || key == kXoff);
    // After a carriage return the next key takes the slow path, where a newline is dropped.
    return (options_ & kChangingKeys) == 0 && !afterCarriageReturn_ && !flowControl;
}

void Terminal::receiveKey(char key)
{
    // The top bit goes first, so that flow control with a parity bit is still recognised: 0x91
    // becomes 0x11, which is XON.
    if (has(os::kOpt7Bit))
        key &= kSevenBits;
    if (has(os::kOptTandem) && (key == kXon || key == kXoff)) {
        stopped_ = key == kXoff;
        return;
    }

    // The second half of a CR LF goes even when the command that the CR started has changed the options since.
    if (std::exchange(afterCarriageReturn_, false) && key == '\n')
        return;
    if (has(os::kOptCrMod) && key == '\r') {
        afterCarriageReturn_ = true;
        key = '\n';
    }

    if (has(os::kOptAbort) && keyHook_) {
        const auto hook = keyHook_; // It may remove itself.
        if ((*hook)(key))
            return;
    }
    if (has(os::kOptLine)) {
        edit(key);
        return;
    }
    input_ += key;
    ready_ = input_.size();
    echo(key);
}

void Terminal::edit(char key)
{
    // `input_` holds finished lines and then the one being typed. With "ls\nca", `ready_` is 3 and
    // two characters are typed, so rubbing out stops before "ls\n".
    const std::size_t typed = input_.size() - ready_;
    if (key == '\b' || key == kDelete) {
        if (typed > 0)
            rubOut();
    } else if (key == kKillLine) {
        while (input_.size() > ready_)
            rubOut();
    } else if (key == kEndOfFile) {
        // Counts only on an empty line, and is kept in the input as a mark for `takeInput`.
        if (typed == 0) {
            input_ += key;
            ready_ = input_.size();
        }
    } else if (key == '\n' || typed < kLongestLine) {
        input_ += key;
        if (key == '\n')
            ready_ = input_.size();
        echo(key);
    }
}

void Terminal::rubOut()
{
    if (has(os::kOptEcho))
        queueOutput(echoesWithCaret(input_.back()) ? "\b\b  \b\b" : "\b \b");
    input_.pop_back();
}

void Terminal::echo(char key)
{
    // An echo cannot wait for room. It gets some beyond what writers may use.
    if (!has(os::kOptEcho) || output_.size() > 4 * outputCapacity_)
        return;
    // Control-C is 0x03, and 0x03 + 0x40 is 'C', so it shows as ^C.
    if (echoesWithCaret(key))
        queueOutput(std::string{'^', static_cast<char>(key + '@')});
    else
        queueOutput({&key, 1});
}

std::size_t Terminal::takeInput(std::span<std::uint8_t> buffer)
{
    std::string_view text(input_.data(), std::min(ready_, buffer.size()));
    std::size_t used = text.size();
    if (has(os::kOptLine)) {
        // One line for each read: from "ab\ncd\n" a large buffer gets "ab\n", and three characters
        // stay ready. An end-of-file mark is removed but not passed on, so on its own it gives a
        // read of 0. A line longer than the buffer is continued by the next read.
        if (const std::size_t end = text.find_first_of(std::string{'\n', kEndOfFile}); end != text.npos) {
            used = end + 1;
            text = text.substr(0, text[end] == '\n' ? used : end);
        }
    }
    std::memcpy(buffer.data(), text.data(), text.size());
    input_.erase(0, used);
    ready_ -= used;
    resumeLine();
    return text.size();
}

void Terminal::flushInput()
{
    input_.clear();
    ready_ = 0;
    // What the line holds came before the flush and has to go as well, or it would turn up as new
    // input.
    if (line_ && std::exchange(refusedInput_, false))
        line_->dropHeldInput();
}

void Terminal::resumeLine()
{
    // Waits until the buffer is half empty, so that the line is not resumed for every character
    // read. The flag is tested last because the test clears it, and it must survive while there is
    // too little room.
    if (line_ && input_.size() <= inputCapacity_ / 2 && std::exchange(refusedInput_, false))
        line_->resume();
}

// Output

std::size_t Terminal::putOutput(std::string_view bytes)
{
    // Echoes and added carriage returns can push the output beyond its capacity; `min` then gives
    // a room of 0 instead of wrapping around. The result counts the caller's bytes: "a\n" may
    // queue three but counts as two.
    bytes = bytes.substr(0, outputCapacity_ - std::min(output_.size(), outputCapacity_));
    queueOutput(bytes);
    transmit();
    return bytes.size();
}

void Terminal::queueOutput(std::string_view bytes)
{
    if (!has(os::kOptCrMod)) {
        output_ += bytes;
        return;
    }
    for (const char byte : bytes) {
        if (byte == '\n')
            output_ += '\r';
        output_ += byte;
    }
}

void Terminal::transmit()
{
    // A loop-back plug leads straight back here, and may add an echo to the output meanwhile.
    if (stopped_ || output_.empty() || std::exchange(transmitting_, true))
        return;
    // Taken out while it is sent, so that an echo arriving meanwhile does not disturb it. The
    // unsent rest goes back in front: if 4 of "abcdef" leave and "x" is added, "efx" remains.
    std::string sending = std::exchange(output_, {});
    const std::size_t sent = send(sending);
    output_.insert(0, sending, sent);
    transmitting_ = false;
    if (sent > 0)
        writers.wakeAll();
}

std::size_t Terminal::send(std::string_view bytes)
{
    return line_ ? line_->send(bytes) : bytes.size();
}

void Terminal::offerOutput()
{
    if (line_ && !output_.empty())
        line_->handOver();
}

void Terminal::flushOutput()
{
    output_.clear();
    writers.wakeAll();
}

int Terminal::ioctl(int request, std::intptr_t argument)
{
    const int value = static_cast<int>(argument);
    switch (request) {
    case os::kFioNread:
        // Lets the line know that a program is looking for input. The count covers `ready_` only,
        // so an unfinished line is not included.
        if (line_)
            line_->inputWanted(false);
        return hungUp_ ? fail(EIO) : answer(argument, static_cast<int>(ready_));
    case os::kFioNwrite:
        offerOutput();
        return answer(argument, static_cast<int>(output_.size()));
    case os::kFioFlush:
        flushInput();
        flushOutput();
        return os::kOk;
    case os::kFioRflush:
        flushInput();
        return os::kOk;
    case os::kFioWflush:
        flushOutput();
        return os::kOk;
    case os::kFioGetOptions:
        return options_;
    case os::kFioSetOptions:
        setOptions(value);
        return os::kOk;
    case os::kFioBaudRate:
    case os::kSioBaudSet:
        // A port divides by the baud rate to time its characters, so 0 must not get in.
        if (value <= 0)
            return fail(EINVAL);
        baudRate_ = value;
        return os::kOk;
    case os::kSioBaudGet:
        return answer(argument, baudRate_);
    case os::kFioRbufSet:
    case os::kFioWbufSet:
        // Very small sizes are raised to the least one. Shrinking a buffer does not drop what is
        // already in it.
        if (value <= 0)
            return fail(EINVAL);
        (request == os::kFioRbufSet ? inputCapacity_ : outputCapacity_) =
            std::max<std::size_t>(value, kLeastBufferSize);
        return os::kOk;
    case os::kFioCancel:
        // Counted before the waiters wake, so that they find the number changed.
        ++cancellations_;
        readers.wakeAll();
        writers.wakeAll();
        return os::kOk;
    case os::kFioProtoHook:
        protocolHook_ = reinterpret_cast<os::ProtocolHook>(argument);
        return os::kOk;
    case os::kFioProtoArg:
        protocolArgument_ = value;
        return os::kOk;
    default:
        return fail(ENOTSUP);
    }
}

} // namespace host

void os::tyMonitorTrapSet(char /*character*/) {}
