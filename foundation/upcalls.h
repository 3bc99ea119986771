/// What the foundation needs of the layers above it, which define these.
#pragma once

#include <cstdint>

namespace korva {

// korva8360

/// Milliseconds of the FPGA's time; wraps.
std::uint32_t korvaTickGet();
/// For the panic paths. Shows the start of the format, and none of the arguments.
[[gnu::format(printf, 1, 2)]] int kprintf(const char* format, ...);
/// The path of a customer file, in a buffer of 1024 bytes.
char* aeGetDir(char* buffer, const char* name);
/// A descriptor that is open on the device. Always -1 here: whoever wants a device opens it.
int iosFdGet(const char* name);
/// Asks an open channel of the expansion card. When it does not answer, the version is 255.254 and the description
/// empty. Either buffer may be null. Returns 0.
int korva_getBoardInfo(int fd, int* major, int* minor, char* description, int descriptionSize, char* hdlcRevision,
                       int hdlcRevisionSize);

// monitor

/// 1 when the process of this text name may never be suspended, else 0.
int J685_Is_Protected(const char* name);

// installer

/// 0 and the embedded blob of that name, else -1.
int korvaTextTableInfoGet(const char* name, const std::uint8_t** start, std::uint32_t* size);
/// Finds a table without the database's locks, among the global tables first. Null when there is none.
struct TID* korvaTableFind(const char* name);

// menus

/// Appends a line to the maintenance log, while the applications run.
[[gnu::format(printf, 1, 2)]] int velmoris_logger(const char* format, ...);

} // namespace korva
