#include "korva8360/bsp_layer.h"

#include "os/io.h"

namespace korva {
namespace {

int notOffered(const char* routine)
{
    os::printf("\n***BSP_Layer: %s.\n", routine);
    return os::kError;
}

} // namespace

int iosFdGet(const char* /*name*/)
{
    return os::kError;
}

int hdlcEnableRX(int port)
{
    return port;
}

int vxbPciFindDevice()
{
    return notOffered("vxbPciFindDevice");
}

void vxbPciConfigOutByte()
{
    notOffered("vxbPciConfigOutByte");
}

int korvaDisabledShell()
{
    return notOffered("korvaDisabledShell");
}

int wdStartExec(os::WdId timer, int delay, os::Routine routine, void* argument)
{
    return delay > 0 ? os::wdStart(timer, delay, routine, argument) : os::excJobAdd(routine, argument);
}

} // namespace korva
