/// The I/O system: descriptors for files and devices, and formatted output.
///
/// Descriptors 0 to 2 are the calling task's own standard streams. A task starts with the console's. Output is not
/// buffered.
#pragma once

#include "os/kernel.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace os {

constexpr int kStdIn = 0;
constexpr int kStdOut = 1;
constexpr int kStdErr = 2;
/// Every descriptor is below this.
constexpr int kMaxFiles = 256;

// Flags of `open`: one of the first three, and any of the others.
constexpr int kReadOnly = 0;
constexpr int kWriteOnly = 1;
constexpr int kReadWrite = 2;
constexpr int kAccessMask = 3;
constexpr int kAppend = 0x008;
constexpr int kCreate = 0x200;
constexpr int kTruncate = 0x400;

enum class Whence { start, current, end };

[[nodiscard]] int open(const char* path, int flags);
/// Tasks that wait in a call on the descriptor are released with an error.
int close(int fd);
/// Both return the number of bytes moved. A write to a full volume is short or fails.
int read(int fd, void* buffer, std::size_t capacity);
int write(int fd, const void* data, std::size_t length);
/// Returns the new position.
int lseek(int fd, int offset, Whence whence);
/// Waits until a read would not: 1 then, 0 after the time-out, `kError` when the other end is gone.
int select(int fd, int timeoutTicks);

/// The requests of terminals are in "os/tty.h".
int ioctl(int fd, int request, std::intptr_t argument = 0);
template <typename T>
int ioctl(int fd, int request, T* argument)
{
    return ioctl(fd, request, reinterpret_cast<std::intptr_t>(argument));
}

/// Whether a device is registered under exactly this name.
bool iosDevExists(const char* name);

/// The descriptor behind a standard stream of a task.
int ioTaskStdGet(TaskId task, int stream);
void ioTaskStdSet(TaskId task, int stream, int fd);
/// The console's descriptor, which the standard streams of new tasks lead to.
int consoleFd();

// These return the number of characters written, or `kError`.
[[gnu::format(printf, 1, 2)]] int printf(const char* format, ...);
[[gnu::format(printf, 1, 2)]] int printErr(const char* format, ...);
[[gnu::format(printf, 2, 3)]] int fdprintf(int fd, const char* format, ...);
[[gnu::format(printf, 2, 0)]] int vfdprintf(int fd, const char* format, std::va_list arguments);
/// The text and a line feed.
int puts(const char* text);
/// Has the kernel's log task print on the console. May be called at interrupt level.
[[gnu::format(printf, 1, 2)]] int logMsg(const char* format, ...);

} // namespace os
