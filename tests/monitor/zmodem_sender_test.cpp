/*
 * Sends a file held in memory through the ZMODEM sender to a real `rz` process and compares what
 * it stored. The sender reaches the file and the line only through two tables of functions, whose
 * untyped handles are a MemoryFile and a Line. Line::start() forks the receiver onto one end of a
 * socket pair, deliver() takes one session from start to end, and Line::finish() then collects the
 * exit status. The line can flip one bit on the way, which the protocol has to repair.
 */
#include "monitor/transfer/zmodem/sender.h"

#include "tests/support/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace korva;

namespace {

struct MemoryFile {
    std::string content;
    std::size_t missing = 0; ///< Announced, but not there.
    std::size_t position = 0;
};

/// The line to the real `rz`, which runs in /user.
struct Line {
    int fd = -1;
    pid_t receiver = 0;
    // An arbitrary value that deliver() expects to find again once the session has put the port's
    // timeout back.
    std::uint32_t timeout = 7;
    std::size_t written = 0;
    // Index, in the stream of all bytes sent, of the one to damage; SIZE_MAX leaves the line
    // undisturbed.
    std::size_t damageAt = SIZE_MAX;

    // Returns void because ASSERT_EQ can only leave such a function.
    void start()
    {
        int ends[2];
        // Both descriptors close on exec, but the copies made by dup2 do not, so rz holds its end
        // of the line as standard input and output alone.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        if ((receiver = fork()) == 0) {
            dup2(ends[1], STDIN_FILENO);
            dup2(ends[1], STDOUT_FILENO);
            if (chdir(test::hostPath("/user").c_str()) == 0)
                execlp("rz", "rz", "--quiet", nullptr);
            // Reached when chdir or execlp fails. _exit skips the cleanup of the copied test
            // process, and 127 makes finish() report a failure.
            _exit(127);
        }
        close(ends[1]);
        fd = ends[0];
    }

    int finish() const
    {
        // Stays -1, and so differs from a clean exit, if waitpid fails.
        int status = -1;
        // Ends the receiver's input first, so that an rz still reading sees the end instead of
        // keeping waitpid waiting.
        shutdown(fd, SHUT_WR);
        waitpid(receiver, &status, 0);
        close(fd);
        return status;
    }

    [[nodiscard]] bool readable(int milliseconds) const
    {
        pollfd state{fd, POLLIN, 0};
        return poll(&state, 1, milliseconds) == 1;
    }
};

const ZmodemFileFunctions kFiles{
    +[](void* file, std::uint32_t offset) {
        static_cast<MemoryFile*>(file)->position = offset;
        return 0;
    },
    +[](void* handle, void* buffer, int length) {
        auto& file = *static_cast<MemoryFile*>(handle);
        // At the end of the content copy() returns 0. With `missing` at 1, 100,001 bytes are
        // announced and the last one can never be read.
        const std::size_t count = file.content.copy(static_cast<char*>(buffer), length, file.position);
        file.position += count;
        return static_cast<int>(count);
    },
    +[](void* handle, ZmodemFileInformation* information) {
        const auto& file = *static_cast<MemoryFile*>(handle);
        *information = {"sent.bin", 1'500'000'000, static_cast<std::uint32_t>(file.content.size() + file.missing)};
        return 0;
    },
};

const ZmodemPortFunctions kPorts{
    +[](void* line, std::uint32_t milliseconds, std::uint32_t* previous) {
        *previous = std::exchange(static_cast<Line*>(line)->timeout, milliseconds);
        return 0;
    },
    +[](void*) { return 0; },
    +[](void* port) -> int {
        const auto& line = *static_cast<Line*>(port);
        std::uint8_t character = 0;
        if (!line.readable(static_cast<int>(line.timeout)))
            return kZmodemTimeout;
        // poll also reports a closed line as readable; read then returns 0, which counts as a
        // failed port and not as a timeout.
        return read(line.fd, &character, 1) == 1 ? int{character} : kZmodemPortFailed;
    },
    +[](void* line) { return static_cast<Line*>(line)->readable(0) ? 1 : 0; },
    +[](void* port, const void* data, int length) -> int {
        auto& line = *static_cast<Line*>(port);
        std::string bytes(static_cast<const char*>(data), length);
        // The subtraction is unsigned. For damageAt 30,000 and 29,500 bytes written, a block of
        // 1024 has its byte 500 changed. Once `written` has passed damageAt the difference wraps
        // to a huge number, so a repeated block goes through unharmed.
        if (line.damageAt - line.written < bytes.size())
            bytes[line.damageAt - line.written] ^= 0x04;
        line.written += length;
        // MSG_NOSIGNAL turns a vanished receiver into an error return; otherwise SIGPIPE would end
        // the test program.
        return send(line.fd, bytes.data(), length, MSG_NOSIGNAL) == length ? 0 : kZmodemPortFailed;
    },
};

struct ZmodemSender : ::testing::Test {
    test::Board board;
    MemoryFile file{std::string(100'000, '\0')};
    ZmodemConfiguration usual{.timeoutSeconds = 30, .baudRate = 9600};

    ZmodemSender()
    {
        // The fixed seed gives the same bytes in every run, and random bytes include control
        // characters that need escaping.
        std::ranges::generate(file.content, [generator = std::mt19937(1)]() mutable { return generator(); });
    }

    int deliver(const ZmodemConfiguration& configuration, Line line = {})
    {
        line.start();
        ZmodemTransfer* transfer = nullptr;
        EXPECT_EQ(j697_zu_start_session(&configuration, &kFiles, &kPorts, &transfer), 0);
        EXPECT_EQ(j697_zu_open_rcvr(transfer, &line), 0);
        std::uint32_t bytes = 0;
        std::uint32_t seconds = 0;
        const int result = j697_zu_send_file(transfer, &file, &bytes, &seconds);
        // The byte count is reported only for a delivered file and is 0 after a failure or a skip.
        EXPECT_EQ(bytes, result == 0 ? file.content.size() : 0);
        j697_zu_close_rcvr(transfer, true);
        j697_zu_end_session(&transfer);
        // Checked after the session has ended, since that is when the port's own timeout must be
        // back.
        EXPECT_EQ(line.timeout, 7U);
        EXPECT_EQ(line.finish(), 0);
        return result;
    }
};

TEST_F(ZmodemSender, DeliversToTheRealReceiverHoweverItIsPaced)
{
    // The first variant stays as it is; each of the others changes a single setting.
    std::vector<ZmodemConfiguration> variants(5, usual);
    variants[1].escapeControls = 1;
    variants[2].window = 2048;
    variants[3].longestFrame = 500;
    variants[4].baudRate = 300;
    for (const ZmodemConfiguration& configuration : variants) {
        for (const std::size_t damageAt : {SIZE_MAX, std::size_t{30'000}}) {
            // Puts different content in place before each delivery, so the result of the previous
            // round cannot pass for this one.
            test::putFile("/user/sent.bin", "old");
            EXPECT_EQ(deliver(configuration, {.damageAt = damageAt}), 0) << &configuration - variants.data();
            EXPECT_TRUE(test::fileContent("/user/sent.bin") == file.content);
        }
    }
}

TEST_F(ZmodemSender, ReportsWhatWasNotDelivered)
{
    file.missing = 1;
    EXPECT_EQ(deliver(usual), kZmodemFileFailed);
    usual.management = ZmodemConfiguration::Management::protect;
    EXPECT_EQ(deliver(usual), kZmodemSkipped);

    ZmodemTransfer* transfer = nullptr;
    usual.window = 255;
    // The configuration is refused before any receiver is involved, so no Line is needed here.
    EXPECT_EQ(j697_zu_start_session(&usual, &kFiles, &kPorts, &transfer), kZmodemBadArgument);
}

} // namespace
