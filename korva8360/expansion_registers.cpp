/*
 * Reads, writes and modifies the card's 32-bit registers over the bus, and can leave two kinds of
 * evidence: an entry in a trace array and, for tags from kPrintedTag on, a printed line. The
 * read-modify-write is built from the other two functions, so it leaves a read entry and a write
 * entry. The trace fills once and then drops further accesses instead of overwriting old ones.
 */
#include "korva8360/expansion_registers.h"

#include "foundation/support/big_endian.h"
#include "foundation/support/text.h"
#include "os/io.h"

#include <algorithm>
#include <cstdio>

namespace korva {

int serexp_tracing = 0;
// Reaches 255 at most, which is both the size of the array and the largest value of this type, so
// the fill test stops it before it can wrap.
std::uint8_t serexp_traceCount = 0;
std::array<RegisterAccess, 255> serexp_trace;

namespace {

constexpr std::uint32_t kFirstNamedRegister = 0x880044B0;
constexpr int kMaxReadBacks = 20;

// The position is the register's word offset from kFirstNamedRegister, so the order must not
// change: 0x880044BC is 12 bytes on, index 3, "H0_TxRx".
constexpr const char* regNameList[] = {
    "Base_01",  "Base_02",   "H0_FStat",  "H0_TxRx",    "H0_CTRL",    "H0_RxADR", "H0_NA01",  "H0_TCTRL",
    "H0_IFlag", "H0_IEn",    "H0_GnStat", "H0_NA02",    "H0_FPGADBG", "H0_CRC0",  "H0_CRC1",  "H0_NA03",
    "H0_NA04",  "H1_FStat",  "H1_TxRx",   "H1_CTRL",    "H1_RxADR",   "H1_NA01",  "H1_TCTRL", "H1_IFlag",
    "H1_IEn",   "H1_GnStat", "H1_NA02",   "H1_FPGADBG", "H1_CRC0",    "H1_CRC1",  "H1_NA03",  "H1_NA04",
};

void trace(int tag, std::uint32_t address, std::uint32_t written, std::uint32_t read, AccessKind kind)
{
    if (serexp_tracing != 0 && serexp_traceCount < serexp_trace.size())
        serexp_trace[serexp_traceCount++] = {os::vxbTimestampLock(), tag, address, written, read, kind};
}

/// Prints a write with the read-backs asked for, and returns the last of them.
std::uint32_t showWrite(int line, os::VxbHandle handle, std::uint32_t address, std::uint32_t value, int readBacks)
{
    // Each read-back is a real bus read, so the requested number changes what the card sees and
    // not just what is printed.
    const RegisterName name = decodeRegName(address);
    if (readBacks == 0) {
        os::printf("_wr_reg_f_12): L:%4d R:%s Wr:$%04x\r\n", line, name.data(), value & 0xFFFF);
        return 0;
    }
    std::uint32_t read = os::vxbRead32(handle, address);
    if (readBacks == 1) {
        // Only the low 8 bits decide the verdict: $1a5 written and $a5 read back ends in a dot,
        // while $a4 gives "diff".
        os::printf("_wr_reg_f_10): L:%4d R:%s Wr:$%04x Rb:$%04x%s\r\n", line, name.data(), value & 0x1FF, read & 0xFF,
                   ((value ^ read) & 0xFF) != 0 ? " - diff" : ".");
        return read;
    }
    std::string list = formatted("$%02x", read);
    // Starts at 1 because the first read is already in the list; a request for 50 stops after 20
    // reads in all.
    for (int count = 1; count < std::min(readBacks, kMaxReadBacks); ++count) {
        read = os::vxbRead32(handle, address);
        list += formatted(", $%02x", read);
    }
    os::printf("R:%s V:$%08x Rb:[%s]\r\n", name.data(), value, list.c_str());
    return read;
}

} // namespace

RegisterName decodeRegName(std::uint32_t address)
{
    RegisterName name;
    // An address below the first register wraps to a huge index and so falls through to the plain
    // hexadecimal form. An address inside a word gets the name of that word.
    const std::uint32_t index = (address - kFirstNamedRegister) / sizeof(std::uint32_t);
    if (index < std::size(regNameList))
        std::snprintf(name.data(), name.size(), "%-10s", regNameList[index]);
    else
        std::snprintf(name.data(), name.size(), "$%08x", address);
    return name;
}

std::uint32_t serexp_rd_reg_f(int tag, os::VxbHandle handle, std::uint32_t address)
{
    const std::uint32_t value = os::vxbRead32(handle, address);
    if (tag >= kPrintedTag)
        os::printf("_rd_reg_f_10): L:%4d R:%s =$%04x\r\n", tag - kPrintedTag, decodeRegName(address).data(), value);
    trace(tag, address, 0, value, AccessKind::read);
    return value;
}

std::uint32_t serexp_wr_reg_f(int tag, os::VxbHandle handle, std::uint32_t address, std::uint32_t value, int readBacks)
{
    os::vxbWrite32(handle, address, value);
    std::uint32_t read = 0;
    if (tag >= kPrintedTag)
        read = showWrite(tag - kPrintedTag, handle, address, value, readBacks);
    else if (readBacks != 0)
        read = os::vxbRead32(handle, address);
    // Without a read-back the entry holds 0 as the value read; the kind tells this from a register
    // that really read 0.
    trace(tag, address, value, read, readBacks != 0 ? AccessKind::writeAndReadBack : AccessKind::write);
    return read;
}

std::uint32_t serexp_rmw_reg_f(int tag, os::VxbHandle handle, std::uint32_t address, std::uint32_t bits,
                               std::uint32_t mask)
{
    const std::uint32_t old = serexp_rd_reg_f(tag, handle, address);
    if (tag >= kPrintedTag) {
        os::printf("_rmw_reg_f_10): L:%4d H:$%04x R:%s V:$%08x M:$%08x reg_val:$%08x\r\n", tag - kPrintedTag,
                   number(handle), decodeRegName(address).data(), bits, mask, old);
    }
    // Bits outside the mask keep their old value, and those of the argument are ignored: old $f0,
    // bits $35 and mask $0f write $f5.
    serexp_wr_reg_f(tag, handle, address, (old & ~mask) | (bits & mask), 1);
    return old;
}

} // namespace korva
