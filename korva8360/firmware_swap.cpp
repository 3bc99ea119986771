/*
 * Swaps two firmware directories by renaming them through a third, parked name. How far an earlier
 * swap got is kept nowhere but in which of the three directories exist, and the recovery deduces
 * the next step from that.
 */
#include "korva8360/firmware_swap.h"

#include "foundation/support/file_tree.h"
#include "os/files.h"

#include <algorithm>
#include <iterator>

namespace korva {
namespace {

constexpr const char* kPrimary = "/tffs0/primary";
constexpr const char* kSecondary = "/tffs0/secondary";
constexpr const char* kParked = "/tffs0/primary.old";
constexpr int kSettleTicks = 100;

struct Step {
    const char* from;
    const char* to;
};
// Steps count from 1, and steps 2 and 3 each rename to the name that the step before has freed.
constexpr Step kSteps[] = {{kPrimary, kParked}, {kSecondary, kPrimary}, {kParked, kSecondary}};
constexpr int kLastStep = std::size(kSteps);

bool exists(const char* directory)
{
    os::FileStatus status{};
    return os::stat(directory, &status) == os::kOk;
}

bool move(const char* from, const char* to)
{
    if (os::rename(from, to) != os::kOk) {
        os::printf("ERROR: Cannot move '%s' to '%s': %s\n", from, to, os::strerror(os::errnoGet()));
        return false;
    }
    os::commit(to);
    os::printf("Moved '%s' to '%s'\n", from, to);
    os::taskDelay(kSettleTicks);
    return true;
}

int runFrom(int firstStep)
{
    for (int step = firstStep; step <= kLastStep; ++step) {
        os::printf("Swap #%d: ", step);
        if (move(kSteps[step - 1].from, kSteps[step - 1].to))
            continue;
        // This holds after a failed step 2, when the old primary is still parked. After a failed
        // step 3 the new primary is in place and stays.
        if (!exists(kPrimary) && exists(kParked))
            move(kParked, kPrimary);
        return -1;
    }
    return 0;
}

} // namespace

int finishInterruptedSwap()
{
    if (!exists(kParked))
        return 0;
    // Parked without a primary means that only step 1 was done; parked and primary without a
    // secondary means that step 3 is left.
    if (!exists(kPrimary))
        return runFrom(2);
    return exists(kSecondary) ? 0 : runFrom(kLastStep);
}

int korva_swapFwDirectories(int firstStep)
{
    // Skipped for steps 2 and 3, where the parked directory is the old primary bank and must not
    // be deleted.
    if (firstStep <= 1) {
        if (finishInterruptedSwap() != 0)
            return -1;
        // Beside both banks it is what remains of a swap that nobody finished.
        deleteTree(kParked);
    }
    return runFrom(std::clamp(firstStep, 1, kLastStep));
}

} // namespace korva
