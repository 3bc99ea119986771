#include "platform/host/kernel/fiber.h"

#include "platform/host/kernel/sanitizer.h"

namespace host {
namespace {

Fiber* leaving;
Fiber* entering;

} // namespace

Fiber::Fiber(std::span<std::uint8_t> stack, void (*entry)())
    : entry_(entry), stackBottom_(stack.data()), stackSize_(stack.size())
{
    getcontext(&context_);
    context_.uc_stack.ss_sp = stack.data();
    context_.uc_stack.ss_size = stack.size();
    makecontext(&context_, begin, 0);
}

void Fiber::switchTo(Fiber& next)
{
    leaving = this;
    entering = &next;
#ifdef KORVA_ADDRESS_SANITIZER
    // Its swapcontext would forget, at every switch, what it knows of the next stack.
    volatile bool left = false;
    getcontext(&context_);
    if (!left) {
        left = true;
        __sanitizer_start_switch_fiber(nullptr, entering->stackBottom_, entering->stackSize_);
        setcontext(&entering->context_);
    }
#else
    swapcontext(&context_, &next.context_);
#endif
    arrive();
}

void Fiber::begin()
{
    arrive();
    entering->entry_();
}

void Fiber::arrive()
{
#ifdef KORVA_ADDRESS_SANITIZER
    __sanitizer_finish_switch_fiber(nullptr, &leaving->stackBottom_, &leaving->stackSize_);
#endif
}

} // namespace host

#ifdef KORVA_ADDRESS_SANITIZER
// Deleted tasks leak by design, and locals have to stay on their task's stack, where their address fits 32 bits.
extern "C" const char* __asan_default_options()
{
    // A fault must not look like one of the program's own exit codes.
    return "detect_leaks=0:detect_stack_use_after_return=0:exitcode=70";
}
#endif
