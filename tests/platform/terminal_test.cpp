/*
 * Types keys into a terminal from its far side and checks both ends: what a task reads from the
 * descriptor and what is echoed back. The options set by ioctl before typing decide how the keys
 * are edited, echoed or held, so the tests set them first. Hooks installed the same way can see
 * and take keys before a reader does. The later tests cover calls that have to wait: how they fail
 * when the terminal goes away, and how a long stream passes through when each side accepts a part
 * at a time.
 */
#include "tests/support/terminal.h"

#include "os/tty.h"
#include "platform/host/kernel/scheduler.h"
#include "platform/host/serial/terminals.h"
#include "tests/support/kernel.h"

#include <gtest/gtest.h>

#include <array>

namespace korva::test {
namespace {

/// What each read gives, for as long as none has to wait.
std::vector<std::string> reads(int fd)
{
    std::vector<std::string> texts;
    std::array<char, 8192> buffer{};
    // The zero-wait select keeps the read from blocking. An empty read still becomes an entry,
    // which is how an end-of-file key shows up as "". The buffer is larger than the longest line
    // expected below, 4097 bytes, so a line arrives in one piece.
    while (os::select(fd, os::kNoWait) == 1)
        texts.emplace_back(buffer.data(), os::read(fd, buffer.data(), buffer.size()));
    return texts;
}

TEST(Terminal, KeysAreEditedAndEchoedAsTheOptionsSay)
{
    // In the second case the first backspace finds an empty line and echoes nothing, while the
    // later backspace and 0x7F each rub out one column, leaving "ac". In the third, escape is
    // echoed as two columns, "^[", so erasing the line steps back two, and a second erase has
    // nothing to do. 0xC1 becomes 'A' because the top bit is dropped: 0xC1 & 0x7F is 0x41. A line
    // of 40,000 keys keeps its first 4096 and its end.
    const struct {
        int options;
        std::string keys;
        std::vector<std::string> reads;
        std::string echo;
    } cases[] = {
        {os::kOptTerminal, "a\r\nb\n\r\rc", {"a\n", "b\n", "\n", "\n"}, "a\r\nb\r\n\r\n\r\nc"},
        {os::kOptTerminal,
         "\bax\bb\x7F"
         "c\r",
         {"ac\n"},
         "ax\b \bb\b \bc\r\n"},
        {os::kOptTerminal,
         "a\r\x1b\x15\x15"
         "b\r",
         {"a\n", "b\n"},
         "a\r\n^[\b\b  \b\bb\r\n"},
        {os::kOptTerminal,
         "\x04"
         "a\x04\r",
         {"", "a\n"},
         "a\r\n"},
        {os::kOptTerminal & ~os::kOptEcho, "\xC1\x13\x11\r", {"A\n"}, ""},
        {os::kOptTerminal & ~os::kOptEcho, std::string(40'000, 'x') + "\r", {std::string(4096, 'x') + "\n"}, ""},
        {os::kOptRaw, std::string("\0\r\n\b\x13\xFF", 6), {std::string("\0\r\n\b\x13\xFF", 6)}, ""},
    };
    for (const auto& each : cases) {
        Peer peer = Peer::remote();
        os::ioctl(peer.fd(), os::kFioSetOptions, each.options);
        peer.type(each.keys);
        EXPECT_EQ(reads(peer.fd()), each.reads);
        EXPECT_EQ(peer.take(), each.echo);
    }
}

// The "\n" belongs to the "\r" typed before the switch to raw mode, so it is swallowed there too
// and the raw reader gets just "x".
TEST(Terminal, ALineEndIsOneKeyEvenWhenTheOptionsChangeInBetween)
{
    Peer peer = Peer::remote();
    os::ioctl(peer.fd(), os::kFioSetOptions, os::kOptTerminal);
    peer.type("passwd\r");
    reads(peer.fd());
    os::ioctl(peer.fd(), os::kFioSetOptions, os::kOptRaw);
    peer.type("\nx");
    EXPECT_EQ(reads(peer.fd()), std::vector<std::string>{"x"});
}

TEST(Terminal, TheKeyHookSeesKeysWhileNobodyReads)
{
    Peer peer = Peer::remote();
    std::string seen;
    host::setKeyHook(peer.fd(), [&](char key) {
        EXPECT_TRUE(os::intContext());
        seen += key;
        return key == '\x03';
    });
    // Typed before the terminal options are set, this key does not reach the hook, so it is
    // missing from what the hook saw. The flush then clears the input for the next step.
    peer.type("\x03");
    os::ioctl(peer.fd(), os::kFioFlush);
    os::ioctl(peer.fd(), os::kFioSetOptions, os::kOptTerminal);
    peer.type("a\x03\r\n");
    EXPECT_EQ(seen, "a\x03\n");
    EXPECT_EQ(reads(peer.fd()), std::vector<std::string>{"a\n"});
}

TEST(Terminal, XoffHoldsTheOutputBack)
{
    Peer peer = Peer::remote();
    os::ioctl(peer.fd(), os::kFioSetOptions, os::kOptTandem);
    peer.type("\x13");
    // The text is short enough to be buffered, so the call returns although nothing may be sent
    // yet.
    os::fdprintf(peer.fd(), "held");
    EXPECT_EQ(peer.take(), "");
    peer.type("\x11");
    EXPECT_EQ(peer.take(), "held");
}

// Kept outside the test because the hook is handed over as a plain function pointer and cannot
// capture.
std::string hookedKeys;

/// Takes each "x", as long as it is given its argument.
bool takeEachX(int argument, char key)
{
    hookedKeys += key;
    return argument == 7 && key == 'x';
}

TEST(Terminal, TheProtocolHookSeesEveryKeyFirstAndMayTakeIt)
{
    Peer peer = Peer::remote();
    os::ioctl(peer.fd(), os::kFioSetOptions, os::kOptTandem);
    os::ioctl(peer.fd(), os::kFioProtoArg, 7);
    os::ioctl(peer.fd(), os::kFioProtoHook, takeEachX);
    peer.type("axb\x11\r\n");
    // The hook sees even the 0x11 that flow control then swallows, so that key is in this list but
    // not in what is read.
    EXPECT_EQ(hookedKeys, "axb\x11\r\n");
    EXPECT_EQ(reads(peer.fd()), std::vector<std::string>{"ab\r\n"});
}

int hookedTerminal = -1;

/// Takes every key, and sets the options again as it does.
bool takeAllAndResetOptions(int, char)
{
    os::ioctl(hookedTerminal, os::kFioSetOptions, os::kOptRaw);
    return true;
}

TEST(Terminal, AProtocolHookThatChangesTheOptionsLeavesNothingToReadThatWasNotTyped)
{
    Peer peer = Peer::remote();
    hookedTerminal = peer.fd();
    os::ioctl(peer.fd(), os::kFioSetOptions, os::kOptRaw);
    os::ioctl(peer.fd(), os::kFioProtoHook, takeAllAndResetOptions);
    peer.type("abc");
    // Starts at -1 so that a 0 proves the ioctl stored a count.
    int ready = -1;
    EXPECT_EQ(os::ioctl(peer.fd(), os::kFioNread, &ready), os::kOk);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(os::select(peer.fd(), os::kNoWait), 0);
}

TEST(Terminal, WaitingCallsFailWhenItIsHungUpClosedOrCancelled)
{
    const std::function<void(Peer&)> ends[] = {
        [](Peer& peer) { peer.hangUp(); },
        [](Peer& peer) { os::close(peer.fd()); },
        [](Peer& peer) { os::ioctl(peer.fd(), os::kFioCancel); },
    };
    for (const auto& end : ends) {
        Peer peer = Peer::remote();
        os::ioctl(peer.fd(), os::kFioSetOptions, os::kOptTandem);
        // Stops the output, so that the 100,000 bytes below fill the buffer and leave the writer
        // waiting beside the reader.
        peer.type("\x13");
        std::vector<int> results;
        std::string text(100'000, 'x');
        host::spawn("tReader", 50, [&] { results.push_back(os::read(peer.fd(), text.data(), 1)); });
        host::spawn("tWriter", 50, [&] { results.push_back(os::write(peer.fd(), text.data(), text.size())); });
        os::taskDelay(10);
        EXPECT_TRUE(results.empty());
        end(peer);
        // Both tasks hold references to this round's locals, so they have to be finished before
        // the round ends.
        os::taskDelay(1);
        EXPECT_EQ(results, (std::vector{os::kError, os::kError}));
    }
}

TEST(RemoteTerminal, ASlowSideLosesNothing)
{
    std::string data;
    // The pattern repeats every 251 bytes, which divides neither the 700-byte nor the 5000-byte
    // chunks, so a lost or doubled chunk shifts it and shows.
    for (int i = 0; i < 300'000; ++i)
        data += static_cast<char>(i % 251);

    host::RemoteTerminal terminal([] {});
    host::spawn("tEcho", 50, [&] {
        std::array<char, 700> buffer{};
        for (int length = 0; (length = os::read(terminal.fd(), buffer.data(), buffer.size())) > 0;)
            os::write(terminal.fd(), buffer.data(), length);
    });

    std::string_view unsent = data;
    std::string echoed;
    for (int round = 0; round < 1000 && echoed.size() < data.size(); ++round) {
        // The terminal may take less than it is offered; the rest is offered again in the next
        // round.
        unsent.remove_prefix(terminal.input(unsent));
        os::taskDelay(0);
        const std::string_view some = terminal.output().substr(0, 5000);
        echoed += some;
        terminal.consume(some.size());
    }
    EXPECT_TRUE(echoed == data);
}

} // namespace
} // namespace korva::test
