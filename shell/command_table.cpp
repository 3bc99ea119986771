/*
 * Ties each command word of the maintenance shell to its handler, to the access it demands and to
 * its help texts. The rows form one constant array, private to this unit; other code reaches them
 * through the span or through the lookup by name. The lookup only finds a row: it neither compares
 * the requirement with the user's access nor calls the handler, so both are left to whoever asked.
 * Handlers receive the command word itself as argument 0, which is why one that takes a single
 * optional argument accepts up to two.
 */
#include "shell/command_table.h"

#include "foundation/support/text.h"
#include "shell/commands/handlers.h"

namespace korva {
namespace {

using enum Requirement;

// clang-format off
constexpr CommandEntry kCommands[] = {
    {"ac", acCommandFunc, anyone, "Display your access level", "ac"},
    {"al", alCommandFunc, maintenance, "Set auto-logout timeout", "al [timeout]"},
    {"arp", arpCommandFunc, anyone, "Show ARP table", "arp"},
    {"baud", baudCommandFunc, anyone, "Change baud rate", "baud [baudrate]"},
    {"bkucfg", bkucfgCommandFunc, readWrite, "Backup configuration to file", "bkucfg [filename]"},
    {"boot", bootCommandFunc, maintenance, "Warm boot", "boot [delay]"},
    {"c", cCommandFunc, readWrite, "Switch to C shell", "c"},
    {"cc", ccCommandFunc, maintenance, "Copy configuration", "cc"},
    {"cf", cfCommandFunc, maintenance, "Copy firmware", "cf"},
    {"cg", cgCommandFunc, maintenance, "Update PMC FPGA", "cg [<file>]"},
    {"ch", chCommandFunc, maintenance, "Copy and Process HSP file", "ch [{[/f | /p | [{/t | /v} file]] | /undo}]"},
    {"cip", cipCommandFunc, maintenance, "Change IP for Host", "cip [<hostname> <ip>]"},
    {"cn", cnCommandFunc, anyone, "Change Partition", "cn <Partition>"},
    {"commit", commitCommandFunc, maintenance, "Commit firmware to backup", "commit [/y]"},
    {"cp", cpCommandFunc, readWrite, "Change priority", "cp (pid | pname) priority"},
    {"cs", csCommandFunc, anyone, "Checksum memory", "cs [/n]"},
    {"d", dCommandFunc, maintenance, "Dump memory", "d [/b | /w | /l | /f | /d] beg_addr [end_addr]"},
    {"dc", dcCommandFunc, maintenance, "Dump configuration", "dc [filename]"},
    {"df", dfCommandFunc, readWrite, "Display file", "df [/b | /t] filename"},
    {"dir", dirCommandFunc, anyone, "Table directory", "dir [/v] [/t tablename]"},
    {"dl", dlCommandFunc, maintenance, "Download S-Recs into NVRAM", "dl"},
    {"eds", edsCommandFunc, readWrite, "Enable debug Shell", "eds [timeoutInSec | /c]"},
    {"el", elCommandFunc, anyone, "Display Error Log", "el [/p | /r | /f | /w]"},
    {"ela", elaCommandFunc, readWrite, "Enable local authentication", "ela [timeoutInSec | /c]"},
    {"ep", epCommandFunc, maintenance, "Enable PING (ICMP Echo)", "ep [timeoutInMin | -1]"},
    {"exit", exitCommandFunc, anyone, "Exit Shell", "exit"},
    {"f", fCommandFunc, maintenance, "Fill memory", "f [/b | /w | /l] beg_addr end_addr value"},
    {"fifo", fifoCommandFunc, readWrite, "Control UART FIFO",
     "fifo port {/d | /e [RXtrigLevel:1] | /t [TXtrigLevel:1] | /c | /r | /f} "},
    {"fs", fsCommandFunc, maintenance, "File System Operations", "fs [{/f [/n] | /r [/c] | /m | /u}]"},
    {"ft", ftCommandFunc, anyone, "Find table", "ft name"},
    {"he", helpCommandFunc, anyone, "Help", "he [command]"},
    {"help", helpCommandFunc, anyone, "Help", "help [command]"},
    {"ht", htCommandFunc, readWrite, "HDLC test", "ht (/c | /m | /r | /s | /w)"},
    {"hdlc", hdlcCommandFunc, readWrite, "HDLC loop back test", "hdlc [/l] [/e] [/c]"},
    {"i", iCommandFunc, anyone, "Summary of Tasks' TCBs", "i [{task name | TID}]"},
    {"ifinf", ifinfCommandFunc, anyone, "Display IP information", "ifinf"},
    {"img", imgCommandFunc, anyone, "Firmware information", "img"},
    {"bbaud", bbaudCommandFunc, maintenance, "Set/Get the BRAX Baud Rate", "bbaud [{<baud_rate> | /r}]"},
    {"jx", jxCommandFunc, readWrite, "Jam exchange", "jx (xid | xname) m1 m2 m3 m4"},
    {"ls", lsCommandFunc, readWrite, "List directory", "ls [-l] [dir]"},
    {"md5", md5CommandFunc, maintenance, "Verify firmware files w/MD5", "md5 ((/a | /b | /c | /r | /s) | (/m | /v) filename)"},
    {"netstat", netstatCommandFunc, anyone, "Show network status", "netstat"},
    {"passwd", passwdCommandFunc, readWrite, "Modify user password", "passwd (/s | username)"},
    {"pcl", pclCommandFunc, maintenance, "Display passwd complexity lvl", "pcl"},
    {"ping", pingCommandFunc, maintenance, "Ping an IP host", "ping (ip_addr | hostname) [num_packets]"},
    {"pr", prCommandFunc, anyone, "Performance monitor", "pr (ON | OFF)"},
    {"pst", pstCommandFunc, readWrite, "Parallel Serial test",
     "pst [Board#N [Board#M ..[e] [l]]] [/b baud[/[S][/[P][/[Sz]]]]]\n"
     "                [/t [t1],[t2]..[t6]] [/d PSz] [/c]"},
    {"qp", qpCommandFunc, anyone, "Query process", "qp [pid | pname]"},
    {"qr", qrCommandFunc, anyone, "Display memory information", "qr (/V[(0 | 1 | 2)] | /N)"},
    {"qs", qsCommandFunc, anyone, "Display semaphore list", "qs"},
    {"qx", qxCommandFunc, anyone, "Query exchange", "qx [xid | xname [/s]]"},
    {"revert", revertCommandFunc, maintenance, "Revert firmware from backup", "revert [/y]"},
    {"route", routeCommandFunc, anyone, "Display routing information", "route"},
    {"rp", rpCommandFunc, readWrite, "Resume process", "rp (pid | pname)"},
    {"rstrcfg", rstrcfgCommandFunc, readWrite, "Restore config from file", "rstrcfg [filename]"},
    {"rx", rxCommandFunc, readWrite, "Request exchange", "rx (xid | xname)"},
    {"rz", rzCommandFunc, maintenance, "ZModem download", "rz [(/vlevel /mtimeout /ctimeout /wwindow /tport)]"},
    {"sa", saCommandFunc, anyone, "Serial analyzer", "sa port [/a /wNN /st /sr /d]"},
    {"sc", scCommandFunc, maintenance, "Select configuration", "sc [filename]"},
    {"sfd", sfdCommandFunc, maintenance, "Secure Factory Default", "sfd [{/u | /t}]"},
    {"si", siCommandFunc, anyone, "Display system information", "si [/f]"},
    {"sip", sipCommandFunc, anyone, "Show standby IP", "sip [{A|B}]"},
    {"smap", smapCommandFunc, anyone, "Display serial port mapping", "smap"},
    {"sp", spCommandFunc, maintenance, "Suspend process", "sp [pid | pname]"},
    {"st", stCommandFunc, readWrite, "Serial test",
     "st /f\n"
     "         st /r\n"
     "         st /l  COM# [Baud[/[S][/[P][/[Sz]]]]] [/t [t1],[t2]..[t6]] \n"
     "                     [/d PSz] [/c] [/i IC_TO] [/p] [/q] [/x]"},
    {"sx", sxCommandFunc, readWrite, "Send exchange", "sx (xid | xname) m1 m2 m3 m4"},
    {"test", testCommandFunc, readWrite, "Start test tool", "test proc_name"},
    {"ul", ulCommandFunc, anyone, "Display/Save User Log", "ul [/p | /c [{<file> | - }]]"},
    {"ver", verCommandFunc, anyone, "Display Version information", "ver"},
    {"vp", vpCommandFunc, readWrite, "Signal process", "vp (pid | pname) event"},
    {"w", wCommandFunc, anyone, "Show Pending Task Info", "w [{task name | TID}]"},
};
// clang-format on

} // namespace

// The span takes its length from the array, so a new row needs no count to be kept in step. Put
// the row where the help should list it, for the order is not strictly alphabetical: "bbaud"
// stands between "img" and "jx". Two words may share a handler, as "he" and "help" do, but each
// needs its own row. `constinit` makes the compiler reject any initialisation at run time, so
// initialisers in other units can already use the list. The `extern` declaration in the header is
// what gives this constant external linkage.
constinit const std::span<const CommandEntry> korvaCmdList = kCommands;

// Expects the bare command word, already split from its arguments: "BOOT" finds the row of "boot",
// while "boot 5" finds nothing. The word need not end in a null character, being a view into the
// caller's text. The result points into the constant table, so it stays valid as long as the
// program runs and is not the caller's to free.
const CommandEntry* commandGet(std::string_view word)
{
    // Goes from the top and stops at the first match, so a second row whose name differed only in
    // case would never be reached. Whole names are compared, not beginnings: "help" passes the row
    // of "he" and stops at its own, and "cc" passes "c". Since the rows are not sorted, a binary
    // search would miss some of them.
    for (const CommandEntry& row : korvaCmdList)
        if (equalsIgnoringCase(word, row.name))
            return &row;
    // Null is the only sign of an unknown word, so callers must test for it before they touch the
    // handler or the requirement. An empty word ends here too, because no row has an empty name.
    return nullptr;
}

} // namespace korva
