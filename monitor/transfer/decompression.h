/// The decompression service, a process that expands one ".ZLB" (gzip) file at a time into the file of the same name
/// without the extension. It reaches both through its caller's functions, and reports failures in the kernel error log.
#pragma once

#include "foundation/executive/process.h"
#include "foundation/support/address.h"

#include <cstdint>
#include <string_view>

namespace korva {

/// Called in the service's process. The modes are "r" and "wb"; `read` and `write` return the items moved.
struct zlib_file_ops {
    Ptr32<void*(const char* name, const char* mode)> open; ///< Null on failure.
    Ptr32<int(void* file)> close;                          ///< 0 on success.
    Ptr32<int(void* buffer, int size, int count, void* file)> read;
    Ptr32<int(const void* buffer, int size, int count, void* file)> write;
};
static_assert(sizeof(zlib_file_ops) == 16);

constexpr std::size_t kLongestCompressedName = 40;
constexpr std::string_view kCompressedExtension = ".ZLB";

/// Tells the service to go, and a caller that its request is done or paused.
constexpr std::uint32_t kUncompressEvent = 0x100;
/// Tells a remote requester that its request was refused.
constexpr std::uint32_t kUncompressRefusedEvent = 0x200;

enum class UncompressAnswer : int { accepted = 0, busy = 1, badData = 2, nameTooLong = 4 };
enum class UncompressState : int { notStarted = 0, idle = 1, busy = 2, paused = 3 };

/// The caller must be a process. With `wait`, returns when the service has finished or paused. The caller of a paused
/// request may start it again, with other functions.
UncompressAnswer q983_start_uncompress(const char* name, const zlib_file_ops* functions, bool wait);
/// Only the caller of a paused request sees it as paused.
UncompressState q983_report();
/// For a read function that has run out of input: sleeps until the caller lets it go on. 0, or 1 when it cannot.
int q983_pause_uncompress();
/// 0, or 1 when the request is not the caller's. With `wait`, as `q983_start_uncompress`.
int q983_unpause_uncompress(bool wait);
/// Whether the last request that ended gave a whole output.
bool lastExpansionSucceeded();

extern "C" const proc_desc Q983_Proc;

/// The one record of the table Q983_REM. A requester fills it in, sends `kUncompressEvent` to the server, and gets one
/// of the two events back.
struct q983_rem_rec {
    enum class State : std::uint32_t { ready = 1, inProgress = 2 };

    BigEndian<State> state;
    BigEndian<Pid> server;
    BigEndian<Pid> requester;
    Ptr32<const char> name;
    Ptr32<const std::uint8_t> input;
    be32 inputLeft;
    Ptr32<std::uint8_t> output;
    be32 outputLeft;
    be32 inputConsumed;
};
static_assert(sizeof(q983_rem_rec) == 36);

/// The process "R983", which serves that table.
void q983_remote(const StartArguments& arguments);

} // namespace korva
