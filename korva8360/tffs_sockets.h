/// The board's part of TrueFFS: its configuration tables, and one socket for each of the two flash volumes.
#pragma once

#include "os/flash.h"

#include <array>
#include <cstdint>

namespace korva {

using MtdIdentify = int (*)(os::FLSocket* socket);

struct TranslationLayer {
    int (*mount)(int drive);
    int (*format)(int drive);
};

// Each table ends with an empty entry, which its count leaves out.
extern const std::array<MtdIdentify, 2> mtdTable;
extern const int noOfMTDs;
extern const std::array<TranslationLayer, 2> tlTable;
extern const int noOfTLs;

/// The name of each drive's socket, or null.
extern std::array<const char*, os::kMaxTffsDrives> tffsSocket;
inline constexpr char tffsVersion[] = "6.9";

/// Called by TrueFFS when it starts.
void flRegisterComponents();
/// Registers the flash of /tffs0 and then that of /user, which makes them drives 0 and 1.
void sysTffsInit();
/// Gives the group the next drive number, if one is left.
void f2xRegister(const os::F2xGroup* group);

std::uint32_t flFitInSocketWindow(std::uint32_t chipSize, int interleaving, std::uint32_t windowSize);
void flDelayLoop(int cycles);

void tffsShowAll();
void tffsShow(int drive);

} // namespace korva
