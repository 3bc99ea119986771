#include "monitor/commands/file_display.h"

#include "foundation/support/file.h"
#include "foundation/system/command_switches.h"
#include "monitor/commands/hex_line.h"
#include "monitor/transfer/lookup_table.h"
#include "monitor/upcalls.h"

#include <cstring>
#include <functional>
#include <optional>

namespace korva {
namespace {

constexpr CommandStatus kLocalFileNotOpened = 522;
constexpr CommandStatus kNoFileFunctions = 523;
constexpr CommandStatus kDbmrFileNotOpened = 524;

constexpr int kTextBufferSize = 80;
constexpr int kPollTicks = 100;

/// Reads the next piece that makes a line of the display. Returns its length, and 0 or less at the end.
using Reader = std::function<int(char* buffer, int size)>;

void show(bool asText, const Reader& read)
{
    std::array<char, kTextBufferSize> buffer;
    while (!ctrlCPressed()) {
        const int length = read(buffer.data(), asText ? kTextBufferSize : kBytesPerLine);
        if (length <= 0)
            break;
        const std::string_view piece(buffer.data(), length);
        if (asText)
            J685_Print(piece);
        else
            J685_Print(hexLine(*dumpFormat('B'), bytesOf(piece)));
    }
    if (asText)
        J685_Print("\n");
}

/// The path may name a port on which nothing ever arrives, so Ctrl-C ends the wait as the end of the file would.
int readUnlessStopped(const File& file, char* buffer, int size)
{
    while (os::select(file.fd(), kPollTicks) == 0)
        if (ctrlCPressed())
            return 0;
    return os::read(file.fd(), buffer, size);
}

int readTextLine(const Reader& read, char* buffer, int size)
{
    int length = 0;
    while (length < size - 1 && read(&buffer[length], 1) == 1)
        if (buffer[length++] == '\n')
            break;
    return length;
}

CommandStatus showLocalFile(const char* path, bool asText)
{
    const File file = File::forReading(path);
    if (!file)
        return fail(kLocalFileNotOpened, "ERROR: Cannot open file '%s': (%s)", path, os::strerror(os::errnoGet()));

    std::optional<int> error;
    const Reader read = [&](char* buffer, int size) {
        const int count = readUnlessStopped(file, buffer, size);
        if (count < 0)
            error = os::errnoGet();
        return count;
    };
    show(asText,
         [&](char* buffer, int size) { return asText ? readTextLine(read, buffer, size) : read(buffer, size); });
    if (error)
        return fail(kLocalFileNotOpened, "ERROR: Cannot read file '%s': (%s)", path, os::strerror(*error));
    return kSuccess;
}

CommandStatus showDbmrFile(const char* name, bool asText)
{
    const FileLookup* functions = j758_find_lookup(kLookupUser);
    if (!functions || !functions->open || !functions->read || !functions->readLine || !functions->close)
        return fail(kNoFileFunctions, "ERROR: DBMR (J758) File system not present");
    int error = 0;
    void* file = functions->open(name, "r", &error);
    if (!file)
        return fail(kDbmrFileNotOpened, "ERROR: Cannot open DBMR file '%s' (DBMR Error:%d)", name, error);
    show(asText, [&](char* buffer, int size) {
        if (!asText)
            return functions->read(buffer, 1, size, file);
        return functions->readLine(buffer, size, file) ? static_cast<int>(strnlen(buffer, size)) : 0;
    });
    functions->close(file);
    return kSuccess;
}

} // namespace

CommandStatus J685_Display_File(Arguments arguments)
{
    if (arguments.size() != 2 && arguments.size() != 3)
        return fail(kCommandError, "ERROR: Invalid argument count: %zu", arguments.size());
    const int letter = arguments.size() == 3 ? switchLetter(arguments[1]) : 'B';
    if (letter == kNotASwitch || letter == 0)
        return fail(kInvalidSwitch, "ERROR: Parameter parse error");
    if (letter != 'B' && letter != 'T')
        return fail(kInvalidSwitch, "ERROR: Invalid format '%c', must be T or B", letter);

    const CtrlCPolled polled;
    const char* path = arguments.back();
    return path[0] == '/' ? showLocalFile(path, letter == 'T') : showDbmrFile(path, letter == 'T');
}

} // namespace korva
