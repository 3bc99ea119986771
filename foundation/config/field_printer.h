/// Prints a stored record line by line, on request with the address of each line's first field in front.
#pragma once

#include "foundation/support/address.h"
#include "os/io.h"

#include <cstdarg>

namespace korva {

struct FieldPrinter {
    bool showAddresses;

    [[gnu::format(printf, 3, 4)]] void operator()(const void* field, const char* format, ...) const
    {
        if (showAddresses)
            os::printf("$%08x: ", toAddress(field));
        std::va_list arguments;
        va_start(arguments, format);
        os::vfdprintf(os::kStdOut, format, arguments);
        va_end(arguments);
    }
};

} // namespace korva
