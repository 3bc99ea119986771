/// The handlers of the command table's rows, by the file that holds them.
#pragma once

#include "foundation/system/command_status.h"

namespace korva {

// session_commands.cpp
CommandHandler acCommandFunc, alCommandFunc, exitCommandFunc, prCommandFunc;

// timed_access.cpp
CommandHandler cCommandFunc, edsCommandFunc, elaCommandFunc;

// information.cpp
CommandHandler iCommandFunc, imgCommandFunc, lsCommandFunc, verCommandFunc, wCommandFunc;

// monitor_commands.cpp
CommandHandler csCommandFunc, dCommandFunc, dfCommandFunc, dirCommandFunc, fCommandFunc, ftCommandFunc, jxCommandFunc,
    rxCommandFunc, siCommandFunc, sxCommandFunc, testCommandFunc;

// processes.cpp
CommandHandler cnCommandFunc, cpCommandFunc, qpCommandFunc, qsCommandFunc, qxCommandFunc, rpCommandFunc, spCommandFunc,
    vpCommandFunc;

// icmp_echo.cpp
CommandHandler epCommandFunc;

// host_address.cpp
CommandHandler cipCommandFunc, sipCommandFunc;

// boot.cpp
CommandHandler bbaudCommandFunc, bootCommandFunc;

// memory_usage.cpp
CommandHandler qrCommandFunc;

// logs.cpp
CommandHandler elCommandFunc;

// password.cpp
CommandHandler passwdCommandFunc, pclCommandFunc;

// user_log.cpp
CommandHandler ulCommandFunc;

// config_backup.cpp
CommandHandler bkucfgCommandFunc, rstrcfgCommandFunc;

// network.cpp
CommandHandler arpCommandFunc, ifinfCommandFunc, netstatCommandFunc, pingCommandFunc, routeCommandFunc;

// file_reception.cpp
CommandHandler rzCommandFunc;

// diagnostics.cpp
CommandHandler hdlcCommandFunc, htCommandFunc, pstCommandFunc, saCommandFunc, stCommandFunc;

// serial_ports.cpp
CommandHandler baudCommandFunc, fifoCommandFunc, smapCommandFunc;

// firmware/banks.cpp
CommandHandler commitCommandFunc, md5CommandFunc, revertCommandFunc;

// firmware/new_firmware.cpp
CommandHandler cfCommandFunc;

// firmware/fpga.cpp
CommandHandler cgCommandFunc;

// firmware/package.cpp
CommandHandler chCommandFunc;

// volumes/file_system.cpp
CommandHandler fsCommandFunc;

// volumes/factory_default.cpp
CommandHandler sfdCommandFunc;

// configuration/files.cpp
CommandHandler ccCommandFunc, dcCommandFunc, scCommandFunc;

// configuration/download.cpp
CommandHandler dlCommandFunc;

// help.cpp
CommandHandler helpCommandFunc;

} // namespace korva
