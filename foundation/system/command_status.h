/// What a maintenance command takes and what it gives back. Only the shell prints a status.
#pragma once

#include <cstdint>
#include <span>

namespace korva {

/// 0x100 + n shows error text n and the usage line. 0x200 + v, an outcome of the command's own, shows only v.
using CommandStatus = std::int32_t;

/// The words of a command line; element 0 is the command's name. Vector and words have 32-bit addresses.
using Arguments = std::span<const char* const>;
using CommandHandler = CommandStatus(Arguments arguments);

/// Null when the line has no such word.
inline const char* optionalArgument(Arguments arguments, std::size_t index)
{
    return index < arguments.size() ? arguments[index] : nullptr;
}

constexpr CommandStatus kSuccess = 0;
constexpr CommandStatus kShowUsage = 1;

constexpr CommandStatus kErrorTextBit = 0x100;
constexpr CommandStatus kOutcomeBit = 0x200;

constexpr CommandStatus kCommandNotFound = 256;
constexpr CommandStatus kInvalidSwitch = 257;
constexpr CommandStatus kNumericInputError = 258;
constexpr CommandStatus kRecordError = 259;
constexpr CommandStatus kInvalidId = 260;
constexpr CommandStatus kProtectedProcess = 261;
constexpr CommandStatus kCannotPost = 262;
constexpr CommandStatus kTestFailed = 266;
constexpr CommandStatus kNvramInvalid = 267;
constexpr CommandStatus kSuspendFirst = 268;
constexpr CommandStatus kCommandAborted = 271;
constexpr CommandStatus kFlashInvalid = 272;
constexpr CommandStatus kNoFreeMemory = 275;
constexpr CommandStatus kInsufficientRights = 276;
constexpr CommandStatus kNotASwitch = 277;
constexpr CommandStatus kInvalidFileName = 278;
constexpr CommandStatus kFileOpenError = 279;
/// A wrong number of arguments, and any other malformed line.
constexpr CommandStatus kCommandError = 280;
constexpr CommandStatus kMissingFileName = 281;

constexpr CommandStatus kAccessDenied = 513;

} // namespace korva
