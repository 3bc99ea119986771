/*
 * Formats text with vasprintf and writes it to a descriptor through os::write. The printf variants
 * write in the calling task and return the number of bytes, or kError when a write fails. logMsg
 * formats at once but leaves the writing to the task tLogTask, so its count does not tell whether
 * the text got out.
 */
#include "os/io.h"
#include "platform/host/kernel/job_queue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[gnu::format(printf, 1, 0)]] std::string render(const char* format, std::va_list arguments)
{
    char* text = nullptr;
    const int length = vasprintf(&text, format, arguments);
    if (length < 0)
        return {};
    std::string rendered(text, length);
    std::free(text);
    return rendered;
}

int writeAll(int fd, std::string_view text)
{
    // A write may take only part of the text, so the rest is offered again. A count of 0 ends the
    // loop as an error, or it could spin for ever.
    for (std::string_view rest = text; !rest.empty();) {
        const int count = os::write(fd, rest.data(), rest.size());
        if (count <= 0)
            return os::kError;
        rest.remove_prefix(count);
    }
    return static_cast<int>(text.size());
}

} // namespace

int os::vfdprintf(int fd, const char* format, std::va_list arguments)
{
    return writeAll(fd, render(format, arguments));
}

int os::fdprintf(int fd, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int count = vfdprintf(fd, format, arguments);
    va_end(arguments);
    return count;
}

int os::printf(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int count = vfdprintf(kStdOut, format, arguments);
    va_end(arguments);
    return count;
}

int os::printErr(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int count = vfdprintf(kStdErr, format, arguments);
    va_end(arguments);
    return count;
}

int os::puts(const char* text)
{
    return printf("%s\n", text);
}

int os::logMsg(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    // The arguments are valid only during this call, so the job gets finished text of its own.
    const std::string text = render(format, arguments);
    va_end(arguments);

    static auto& log = *new host::JobQueue("tLogTask");
    log.add([text] { writeAll(kStdOut, text); });
    return static_cast<int>(text.size());
}
