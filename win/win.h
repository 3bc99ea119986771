/// WIN, the data service: all that an application needs to own points, command them and hear their events.
/// docs/applications.md shows how the calls go together.
///
/// The calls run in the caller's task, which should be a process. Whatever a record points at needs a 32-bit address:
/// static data, the stack and `korva::malloc` have one.
#pragma once

#include "foundation/executive/process.h"
#include "win/api/codes.h"
#include "win/api/commands.h"
#include "win/api/configuration.h"
#include "win/api/events.h"
#include "win/api/generic.h"
#include "win/api/handle.h"
#include "win/api/meter.h"
#include "win/api/points.h"
#include "win/api/results.h"

#include <cstdint>

namespace korva {

/// Starts WIN in a partition.
extern "C" const proc_desc WIN;

namespace win {

// For `win_read`, beside a number of ticks.
constexpr int kPoll = 0;
constexpr int kForever = -1;

enum class Hold : int { hold = 1, resume = 2 };

// For `Q926_add_timer`.
constexpr int kOneShot = 0;
constexpr int kPeriodic = 1;

// The results of `set_t`, beside 0.
constexpr int kBadDate = 1;
constexpr int kBadTime = 2;
constexpr int kClockNotSet = 3; ///< WIN does not run, cannot take the request, or the year lies before 1970.

} // namespace win

// Handles

/// Waits until WIN runs, and at the start-up barrier. `dca` counts for `Kind::dca` only.
[[nodiscard]] win_result win_open(win_handle* handle, win::Kind kind, unsigned dca = 0);
/// Ends the handle's registrations; answers that are still to come are dropped. An owner's unread and held commands
/// are refused, and its pending command is dropped. `kPending` while answers from another partition are unread.
win_result win_close(win_handle* handle);
namespace win {
/// The opener's task gives the handle to another task to close: WIN no longer closes it when the opener's task ends,
/// and whoever has it must. False when WIN has closed it already.
bool handOver(const win_handle& handle);
} // namespace win

/// Gives the next command or answer. An owner must answer a command, or hold it, before it reads again.
[[nodiscard]] win_result win_read(win_handle* handle, int wait, win_code* code, void** data);
/// Writes a command, an event, a definition or an answer. WIN may change the data while the call lasts.
win_result win_write(win_handle* handle, win_code code, void* data);
/// As `win_write`, on behalf of that user.
win_result win_write_ui(win_handle* handle, win_code code, void* data, win_userinfo* user);

/// Puts the pending command aside with two words of the owner's (`kBadArguments` when none is pending), or makes the
/// oldest held one pending again and gives its words back (`kNothingThere` when there is none).
win_result win_ack_hold(win_handle* handle, win::Hold operation, std::uint32_t* wordA, std::uint32_t* wordB);

/// Has a callback hear the changes of some points in their poster's task, before any other handler. For digital and
/// analog points and counters. Registering a callback again replaces its points.
win_result win_priority_enable(win_handle* handle, win_data_type type, const win_priority_request* request);

// Users. Each call returns -1 when it cannot do what it is asked.

/// Keeps a copy, and returns 0.
int win_set_userinfo(win_handle* handle, const win_userinfo* user);
/// Both return the new flags.
int win_enable_logging(win_handle* handle);
int win_userinfo_setflags(win_handle* handle, std::uint32_t flags);

// Timers of the caller's partition

/// Runs in the timer process, and holds up the other timers while it does.
using win_timer_callback = void(std::uint16_t id, std::uint32_t argument);

/// Both return the timer's id, or 0 when WIN has no timers. An interval of 0 runs the callback once, at once.
/// Only `win::kPeriodic` makes a timer run again; any other value makes a one-shot timer.
std::uint16_t Q926_add_timer(int periodic, std::int32_t milliseconds, win_timer_callback* callback,
                             std::uint32_t argument);
std::uint16_t Q926_rm_timer(std::uint16_t id);

// The clock

/// Has the clock set, and `kTimeSetEvent` sent. May be called at interrupt level, where a large correction counts only
/// when it persists.
int set_t(Date date, Time time, std::uint32_t milliseconds);
/// `none` until `set_t` works.
extern Xid Q926_Set_X_Xid;

// Packets between nodes

/// 0 when the message went to another node; 1 when the queue is this node's or there is no packet.
int q_win_send(const win_node_address* destination, win_message* message);
/// As `req_x`; the data that came with the message is moved into `data`.
p2vStatus q_win_receive(Xid exchange, win_message* message, std::uint32_t flags, std::uint32_t timeout,
                        win_packet_data* data);

/// Makes `name` an application id, and returns 0.
int win_encode_name(p2vName* name, char letter, unsigned number, char character, std::uint8_t instance);

} // namespace korva
