/*
 * Prints the messages of a test when it is verbose, or else joins them in one buffer of fixed size
 * that the state owns, and formats running times.
 */
#include "foundation/support/text.h"
#include "monitor/diagnostics/loop_back.h"

namespace korva {
namespace {

constexpr unsigned kMsPerSecond = 1000;
constexpr unsigned kMsPerMinute = 60 * kMsPerSecond;
constexpr unsigned kMsPerHour = 60 * kMsPerMinute;
/// Beyond this there is no room for a separator and more.
constexpr std::size_t kFullMessageLength = kMessageBufferSize - 4;

void collect(SerialTestState& state, std::string_view message)
{
    if (!state.messages)
        state.messages.reset(static_cast<char*>(korva::malloc(kMessageBufferSize)));
    // Without memory the message is dropped, and the next one tries again.
    if (!state.messages)
        return;

    std::string text = state.messages.get();
    if (text.size() > kFullMessageLength) {
        // Pads to 1022 characters and adds the '*', which with the terminator fills the 1024
        // bytes. Later messages leave this result unchanged.
        text.resize(kMessageBufferSize - 2, ' ');
        text += '*';
    } else {
        text += text.empty() ? "" : ";";
        text += message;
    }
    // Lets a separator follow directly: "A\n" and then "B\n" become "A;B".
    if (text.ends_with('\n'))
        text.pop_back();
    setText({state.messages.get(), kMessageBufferSize}, text);
}

} // namespace

void StatusMessages(SerialTestState* state, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const std::string message = vformatted(format, arguments);
    va_end(arguments);
    if (state->verbose)
        os::printf("%s", message.c_str());
    else
        collect(*state, message);
}

std::string hoursMinutesSeconds(std::uint32_t milliseconds)
{
    return formatted("%02u:%02u:%02us", milliseconds / kMsPerHour, milliseconds % kMsPerHour / kMsPerMinute,
                     milliseconds % kMsPerMinute / kMsPerSecond);
}

void displayElapsedTime(std::uint32_t startMs, std::uint32_t endMs)
{
    // The unsigned difference holds across a wrap of the counter. 61005 ms prints as "01:01.005s".
    const std::uint32_t elapsed = endMs - startMs;
    if (elapsed >= kMsPerHour)
        os::puts(hoursMinutesSeconds(elapsed).c_str());
    else
        os::printf("%02u:%02u.%03us\n", elapsed / kMsPerMinute, elapsed % kMsPerMinute / kMsPerSecond,
                   elapsed % kMsPerSecond);
}

} // namespace korva
