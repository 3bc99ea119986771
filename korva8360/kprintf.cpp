/*
 * Prints the format string itself, cut to 30 characters; the arguments are ignored.
 */
#include "foundation/upcalls.h"
#include "os/io.h"

int korva::kprintf(const char* format, ...)
{
    return os::printf("\n***BSP_Layer: kprintf[%.30s]\n", format);
}
