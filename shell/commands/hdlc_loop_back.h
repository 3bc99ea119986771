/// The test of the two pairs of HDLC ports, each joined by a cable: the first port sends, and the second must receive.
#pragma once

#include "foundation/executive/ids.h"
#include "foundation/memory/heap.h"
#include "foundation/system/command_status.h"

#include <array>
#include <string>

namespace korva {

struct hdlc_test_request {
    struct Group {
        bool enabled;
        const char* label;
        int status = 0; ///< -1 when it has failed.
        HeapPtr<char> message = nullptr;
        bool finished = false; ///< Setting it in both groups stops the test.
    };

    hdlc_test_request(bool local, bool expansion) : groups{{{local, "Local"}, {expansion, "Expansion"}}} {}

    Pid process = Pid::none;
    bool verbose = false;
    bool continuous = false; ///< Until Ctrl-C.
    std::array<Group, 2> groups;
};

/// Runs the test and prints its summary. Once it has run, the result is 0 whatever the outcome.
CommandStatus HDLC_LoopBack(hdlc_test_request* request);

/// Starts the test's process, and does not wait for it. Call `endHdlcTest` afterwards, whatever the result.
CommandStatus HDLC_LoopBack_Parallel_Test(hdlc_test_request* request);
bool hdlcTestRunning(const hdlc_test_request& request);
void printHdlcSummary(const hdlc_test_request& request);
/// Deletes the process if it still runs, frees the messages, and calls `HDLC_CleanUp`.
void endHdlcTest(hdlc_test_request& request);
/// Closes the test's ports.
void HDLC_CleanUp();

/// Null when the format is, or when memory is short.
[[gnu::format(printf, 1, 2)]] HeapPtr<char> J685_StatusMessages(const char* format, ...);
/// "$41 $42"
std::string frameText(std::span<const std::uint8_t> frame);

} // namespace korva
