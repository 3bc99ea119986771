/*
 * Counts changes in shared memory and ends the process in the middle of the chosen one, after
 * storing half of it and running the hook.
 */
#include "platform/host/storage/power.h"

#include "platform/host/storage/state_file.h"

#include <unistd.h>

namespace host {
namespace {

struct Counter {
    std::uint32_t changes;
    std::uint32_t fatalChange;
};

std::function<void()> powerCutHook;

Counter& counter()
{
    static auto* shared = reinterpret_cast<Counter*>(sharedMemory(sizeof(Counter)).data());
    return *shared;
}

} // namespace

void cutPowerAt(std::uint32_t change)
{
    counter() = {0, change};
}

std::uint32_t changesSoFar()
{
    return counter().changes;
}

void onPowerCut(std::function<void()> lastWords)
{
    powerCutHook = std::move(lastWords);
}

void changeBytes(std::size_t length, const std::function<void(std::size_t)>& apply)
{
    // Counting before comparing makes the first change number 1.
    if (++counter().changes != counter().fatalChange) {
        apply(length);
        return;
    }
    // Lengths 0 and 1 both halve to 0, which Volume::reformat uses to recognise a torn format.
    apply(length / 2);
    if (powerCutHook)
        powerCutHook();
    _exit(kPowerCutExitCode);
}

void beginAtomicChange()
{
    changeBytes(0, [](std::size_t) {});
}

} // namespace host
