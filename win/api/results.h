/// What the WIN calls return: 0, or the class of the error in the high byte.
#pragma once

#include "foundation/executive/ids.h"

namespace korva {

using win_result = int;

namespace win {

constexpr win_result kOk = 0;
constexpr win_result kGroupBusy = 2;
constexpr win_result kNoOwner = 3;
constexpr win_result kNoExchange = 0x0100;

// These five come with the executive's status in the low byte.
constexpr win_result kSendFailed = 0x0300;
constexpr win_result kWaitFailed = 0x0400;
constexpr win_result kDeleteFailed = 0x0500;
constexpr win_result kReceiveFailed = 0x0600;
constexpr win_result kSignalFailed = 0x0700;

constexpr win_result failure(win_result errorClass, p2vStatus status)
{
    return errorClass | static_cast<int>(status);
}

constexpr win_result kNothingThere = failure(kReceiveFailed, p2vStatus::unavailable);
constexpr win_result kTimedOut = failure(kReceiveFailed, p2vStatus::timeout);

constexpr win_result kNoSuchDca = 0x0C00;
constexpr win_result kNoMemory = 0x0D00;
constexpr win_result kPending = 0x0E00; ///< A command awaits its answer, or another partition has not answered yet.
constexpr win_result kBadCode = 0x0F00;
constexpr win_result kBadKind = 0x1000;
constexpr win_result kRefused = 0x1100; ///< The point takes no output, or its owner refused a configuration request.
constexpr win_result kBadType = 0x1200;
constexpr win_result kMixedStates = 0x1500; ///< The devices of a range differ in their communication state.
constexpr win_result kInServiceMode = 0x1600;
constexpr win_result kNoSuchTable = 0x1700;
constexpr win_result kTableUndefined = 0x1800;
constexpr win_result kNoSuchPoint = 0x1900;
constexpr win_result kNoSuchPartition = 0x1A00;
constexpr win_result kNotGroupOwner = 0x1B00;
constexpr win_result kNoLockGroups = 0x1C00;
constexpr win_result kNoSuchGroup = 0x1D00;
constexpr win_result kMoreThanOneEntry = 0x1E00;
constexpr win_result kNoOwnerId = 0x1F00;
constexpr win_result kNotInGroup = 0x2000;
constexpr win_result kLatchingOperation = 0x2100; ///< A lock group takes no ON and no OFF.
constexpr win_result kRepeatedOperation = 0x2200;
constexpr win_result kSubGroupForeign = 0x2300;
constexpr win_result kSubGroupBusy = 0x2400;
constexpr win_result kNoSuchControlPoint = 0x2600;
constexpr win_result kNoSubGroups = 0x2700;
constexpr win_result kBadArguments = 0x2800;
constexpr win_result kMemberNotReady = 0x2900; ///< A member of a complex object is still forced, off line...
constexpr win_result kBadGenericType = 0x2A00;
constexpr win_result kValueTooLong = 0x2B00;
constexpr win_result kSubGroupTaken = 0x2C00;
constexpr win_result kBadControlWord = 0x2F00;

} // namespace win
} // namespace korva
