#include "foundation/serial/io_codes.h"

namespace korva {

const char* sio_ioError(int code)
{
    static constexpr std::array kNames = {
        "IO_ERR_OKAY",     "IO_ERR_INUSE", "IO_ERR_BADDEV",   "IO_ERR_IOERROR",        "IO_ERR_BADNAME",
        "IO_ERR_TIMEOUT",  "IO_ERR_BADOP", "IO_ERR_NOMEMORY", "IO_ERR_BADMODE",        "IO_ERR_NOHARDWARE",
        "IO_ERR_INVLD_BR", "IO_ERR_XCHNG", "IO_ERR_NOMSG",    "IO_ERR_EXP_NOT_MAPPED",
    };
    return code <= IO_ERR_OKAY && code >= IO_ERR_EXP_NOT_MAPPED ? kNames[-code] : "IO_ERR_UNKNOWN";
}

const char* baudRate(int code)
{
    static constexpr std::array<const char*, kBaudRates.size()> kTexts = {
        "50",   "110",  "134",  "200",   "300", "600", "1200",  "1050",   "2400",
        "4800", "7200", "9600", "38400", "75",  "150", "19200", "115200", "57600",
    };
    return code >= 0 && code < static_cast<int>(kTexts.size()) ? kTexts[code] : nullptr;
}

} // namespace korva
