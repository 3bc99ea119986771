/// The two ways in which digital outputs exclude each other.
///
/// A lock group has an owner, and takes one group output or time output at a time: it is busy from the request until
/// the control time has passed after the answer. Plain output requests ignore it.
///
/// A sub-group is open to all until a process takes it through its control point. Then it takes outputs from that
/// process only, and is busy from each request until its answer.
#pragma once

#include "win/blocks.h"

namespace korva::win {

// group_setup.cpp. Each panics under the given name when it cannot do its work.

/// Reads the sub-groups, and adds their control points to the digital outputs.
void setUpSubGroups(win_global_block& global, p2vName reporter);
/// Comes after the sub-groups.
void setUpLockGroups(win_global_block& global, p2vName reporter);

inline std::uint32_t firstControlPoint(const win_global_block& global)
{
    return global.totals.of(Type::digitalOutput) - global.subGroupCount;
}

// lock_groups.cpp

/// Null for a point that is in none.
win_lock_group* lockGroupOf(const win_global_block& global, std::uint32_t point);
/// Whether a lock group takes an operation: it must end by itself, and once.
[[nodiscard]] win_result checkLockedOperation(const win_do_request& entry);
/// Which refusal a stranger gets from a busy group, and whether it gets one from an idle group.
enum class Claim { ownerFirst, busyFirst, takeOver };
/// Makes the group busy with a point.
[[nodiscard]] win_result occupy(win_lock_group& group, std::uint32_t point, std::uint32_t owner, Claim claim);
/// Tells the node's handlers that an output goes to its owner.
void announceOutput(Node node, win_code command, std::uint32_t point, std::uint32_t owner);

/// Starts the control time of an answered output. `kNotInGroup` when the point has no lock group.
win_result win_set_control_timer(Node node, const win_do_request& entry, win_code answer);
/// The master's part when that time is over. Ignores what is not a lock group.
void endControlTime(Node node, const void* group);

/// Frees the groups of both kinds that a command keeps busy, when it will not be carried out.
void releaseGroups(const win_global_block& global, win_code command, void* entries);

// sub_groups.cpp

/// The caller controls the entry's sub-group, which is now busy.
constexpr win_result kSubGroupEntered = 0x2500;
/// That, or 0 when nobody does, or a refusal.
[[nodiscard]] win_result q926_check_sub_group(const win_handle& handle, const win_do_request& entry);
/// Carries out an output to a control point.
[[nodiscard]] win_result q926_sub_group_control(const win_handle& handle, const win_do_request& entry);
void releaseSubGroups(const win_global_block& global, win_code command, void* entries);

// The bits of a control word that WIN looks at.
constexpr std::uint16_t kOnBits = 0x00C0;
constexpr std::uint16_t kOffBit = 0x0100;

} // namespace korva::win
