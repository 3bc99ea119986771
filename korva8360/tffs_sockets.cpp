#include "korva8360/tffs_sockets.h"

#include "os/files.h"

namespace korva {

const std::array<MtdIdentify, 2> mtdTable = {os::f2xFlashMtdIdentify};
const int noOfMTDs = 1;
const std::array<TranslationLayer, 2> tlTable = {{{os::mountFTL, os::formatFTL}}};
const int noOfTLs = 1;

std::array<const char*, os::kMaxTffsDrives> tffsSocket;

namespace {

constexpr std::uint32_t kWindowPageSize = 4096;

// Soldered flash is always there, always powered and always mapped, so a socket has nothing to do.

bool f2xCardDetected(os::FLSocket*)
{
    return true;
}
void f2xVccOn(os::FLSocket*) {}
void f2xVccOff(os::FLSocket*) {}
int f2xVppOn(os::FLSocket*)
{
    return os::flOK;
}
void f2xVppOff(os::FLSocket*) {}
int f2xInitSocket(os::FLSocket*)
{
    return os::flOK;
}
void f2xSetWindow(os::FLSocket*) {}
void f2xSetMappingContext(os::FLSocket*, unsigned /*page*/) {}
bool f2xGetAndClearCardChangeIndicator(os::FLSocket*)
{
    return false;
}
bool f2xWriteProtected(os::FLSocket*)
{
    return false;
}

} // namespace

void flRegisterComponents()
{
    sysTffsInit();
}

void sysTffsInit()
{
    f2xRegister(os::sysFlashGid);
    f2xRegister(os::sysFlashGid1);
}

void f2xRegister(const os::F2xGroup* group)
{
    os::FLSocket* socket = os::flSocketOf(os::noOfDrives);
    if (!socket)
        return;
    *socket = {
        .serialNo = group,
        .window = {os::f2xGroupMap(group, 0) / kWindowPageSize},
        .cardDetected = f2xCardDetected,
        .VccOn = f2xVccOn,
        .VccOff = f2xVccOff,
        .VppOn = f2xVppOn,
        .VppOff = f2xVppOff,
        .initSocket = f2xInitSocket,
        .setWindow = f2xSetWindow,
        .setMappingContext = f2xSetMappingContext,
        .getAndClearCardChangeIndicator = f2xGetAndClearCardChangeIndicator,
        .writeProtected = f2xWriteProtected,
    };
    tffsSocket[os::noOfDrives++] = "F2X";
}

std::uint32_t flFitInSocketWindow(std::uint32_t chipSize, int /*interleaving*/, std::uint32_t /*windowSize*/)
{
    return chipSize;
}

void flDelayLoop(int cycles)
{
    for (volatile int left = cycles; left > 0;)
        left = left - 1;
}

void tffsShowAll()
{
    os::printf("TFFS Version %s\n", tffsVersion);
    for (int drive = 0; drive < os::noOfDrives; ++drive)
        tffsShow(drive);
}

void tffsShow(int drive)
{
    if (drive < 0 || drive >= os::kMaxTffsDrives || !tffsSocket[drive]) {
        os::printf("%d: ---- no socket interface installed ----\n", drive);
        return;
    }
    os::PhysicalInfo info{};
    if (const int status = os::tffsRawio(drive, &info); status != os::flOK) {
        os::printf("%d: **** communication failed with error %d ****\n", drive, status);
        return;
    }
    os::printf("%d: socket=%s: type=0x%x, unitSize=0x%x, mediaSize=0x%x\n", drive, tffsSocket[drive], info.type,
               info.unitSize, info.mediaSize);
}

} // namespace korva
