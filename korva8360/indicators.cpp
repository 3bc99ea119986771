/*
 * Tells whether the system state has the redundancy bit, and switches the ready LED through masked
 * changes of one FPGA register.
 */
#include "korva8360/indicators.h"

#include "foundation/config/partitions.h"
#include "os/fpga.h"

namespace korva {
namespace {

constexpr std::uint32_t kLedRegister = 0x300;
constexpr std::uint16_t kReadyLedMask = 0xFAB6;
constexpr std::uint16_t kReadyLedOn = 0xFAB6;
// Differs from the on value only in bits 1 and 2; both set the other masked bits.
constexpr std::uint16_t kReadyLedOff = 0xFAB0;

} // namespace

int korvaIsRedandentCCU()
{
    return (systemState() & kStateRedundant) != 0;
}

void korvaReadyLEDOn()
{
    os::qfxFpgaModify(kLedRegister, kReadyLedOn, kReadyLedMask);
}

void korvaReadyLEDOff()
{
    os::qfxFpgaModify(kLedRegister, kReadyLedOff, kReadyLedMask);
}

} // namespace korva
