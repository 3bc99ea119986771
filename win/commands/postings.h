/// The commands that are with their owners. WIN remembers each from its posting to its answer, so that it gets one
/// answer and no more, whoever closes a handle in between: the id of a deleted exchange may soon be another client's.
#pragma once

#include "win/blocks.h"
#include "win/commands/sent_entries.h"

#include <optional>

namespace korva::win {

struct Posting {
    /// An answered command stays until its answer is in the requester's exchange, which was full at the answer.
    enum class State { queued, pending, held, answered };

    win_message command;
    unsigned dca;
    Xid owner;              ///< Its exchange.
    win_context* requester; ///< Null when it has closed, or when the command did not come through WIN.
    bool abandoned;         ///< The requester has closed.
    State state;
    const win_held_command* heldAs;
    Ptr32<Posting> next;
    SentEntries sent;   ///< What the answer frees and reports, whatever the owner writes into the command's data.
    win_message answer; ///< Once answered.

    /// The entries to free and report by.
    [[nodiscard]] void* entries() const { return entriesOf(sent, command.data); }
};

// What posting can give, beside the results of sending.
constexpr p2vStatus kOwnerNotOpen = p2vStatus{1};
constexpr p2vStatus kNoMemoryToPost = p2vStatus{2};

/// Where an owner listens.
struct Route {
    unsigned dca;
    Xid exchange;
    bool remote; ///< On another node than the requester.
};
/// Nothing while the owner has no handle open.
std::optional<Route> routeTo(Node node, unsigned dca);

/// True while the requester's own exchange is full. It can take no answer then, and its commands are refused with
/// `p2vStatus::exchangeFull`: WIN would have to keep their answers until it reads.
[[nodiscard]] bool hasNoRoomForAnswers(const win_handle& requester);
/// Posts the data as it is. Never waits: a full exchange refuses.
[[nodiscard]] p2vStatus post(const win_handle& requester, const Route& route, win_code code, void* data,
                             std::uint32_t replyAddress);
/// Posts a command whose answer is a message. An owner on another node gets a copy of the data.
[[nodiscard]] p2vStatus postCommand(const win_handle& requester, unsigned dca, win_code code, void* data);
/// Answers the caller's own command with a NACK, unless its exchange is full.
[[nodiscard]] win_result refuseCommand(const win_handle& requester, win_code code, void* data);

// What the owner does with a command.
void notePostingRead(const win_handle& owner, const win_message& command);
void notePostingHeld(const win_handle& owner, const win_held_command* as);
void notePostingResumed(const win_held_command* heldAs);

/// These give null when there is none.
Posting* pendingPosting(const win_handle& owner);
Posting* oldestPosting(Xid owner);

/// Ends a posting with its owner's answer: a message, or for a configuration request an event.
win_result answerPosting(Node node, Posting& posting, win_code answer, void* data);
/// Ends a posting with WIN's own NACK, as for a point that nobody owns.
win_result refusePosting(Node node, Posting& posting);
/// Ends a posting without one.
void dropPosting(Posting& posting);
/// Frees the records under which an owner put its commands aside, for an owner whose handle is gone with it.
void freeHeldRecords(Xid owner);
/// Which answers `abandonPostings` drops: all, or those that would write back into what the requester itself sent,
/// and not those to commands that carry a copy of it to another partition.
enum class Abandon { all, ownData };
/// The answers to this requester are to be dropped from now on, those that wait for room included.
void abandonPostings(const win_context& requester, Abandon which = Abandon::all);
/// Puts answers that waited for room into the requester's exchange, as far as there is room now. For the requester's
/// own task, once it has taken a message out.
void deliverWaitingAnswers(Xid requester);

// The events that answer a configuration request.
constexpr std::uint32_t kConfigAckEvent = 0x100;
constexpr std::uint32_t kConfigNackEvent = 0x200;

constexpr bool isConfigRequest(win_code code)
{
    return commandOf(code) == Command::getConfig || commandOf(code) == Command::putConfig;
}

} // namespace korva::win
