#include "platform/host/network/ssh_session.h"

#include "os/memory.h"
#include "os/network.h"
#include "os/shell.h"
#include "os/ssh_ports.h"
#include "os/symbols.h"
#include "platform/host/network/authentication.h"
#include "platform/host/network/login_lockout.h"

#include <algorithm>
#include <utility>

namespace host {
namespace {

/// The task that runs the shell or the menus for a session, and the one that ends a shell whose client has gone.
constexpr int kTerminalTaskPriority = 50;

/// By service.
std::array<int, 2> clients;

using LoginHook = int(const char* name, const char* password, std::int16_t* accessLevel, void** loginRecord);
using StartHook = int(int terminal, void (*done)(void*), void* argument, void* loginRecord);

template <typename Hook>
Hook* moduleHook(const char* name)
{
    void* address = nullptr;
    return os::symFind(name, &address) == os::kOk ? reinterpret_cast<Hook*>(address) : nullptr;
}

/// Enters a task among those that serve a port, until the executive sees it deleted.
void enterInPortTable(SshService service, int fd, os::TaskId task)
{
    auto& slots = os::l_port_fd_map[static_cast<std::size_t>(service)].slots;
    const auto slot = std::ranges::find_if(slots, [](const os::SshPort::Slot& candidate) {
        return candidate.task == os::TaskId::none || !os::taskName(candidate.task);
    });
    if (slot != slots.end())
        *slot = {fd, task};
}

} // namespace

SshSession::~SshSession()
{
    os::cfree(loginRecord_);
}

bool SshSession::logIn(const char* name, const char* password)
{
    auto* hook = moduleHook<LoginHook>("korvaSSHAuthLogin");
    const auto check = [&] {
        const UnjudgedLogins unjudged;
        if (hook(name, password, &accessLevel_, &loginRecord_) == 0)
            return LoginCheck::accepted;
        return unjudged.seen() ? LoginCheck::unjudged : LoginCheck::refused;
    };
    if (!hook || loggedIn() || !tryLogin(name, check))
        return false;
    userName_ = name;
    return true;
}

bool SshSession::start()
{
    int& count = clients[static_cast<std::size_t>(service_)];
    if (!loggedIn() || started() || count >= os::ipcom_sysvar_get_as_int("ipssh.max_clients", 1))
        return false;
    ++count;
    counted_ = true;

    terminal_.emplace([this] { wake(); });
    ended_ = terminal_->fd() < 0 ||
             spawn("ipssh_pty" + std::to_string(terminal_->fd()), kTerminalTaskPriority,
                   [self = shared_from_this()] { self->run(); }) == os::TaskId::none ||
             ended_;
    return true;
}

void SshSession::hangUp()
{
    if (std::exchange(counted_, false))
        --clients[static_cast<std::size_t>(service_)];
    if (terminal_)
        terminal_->hangUp();
    // A command that waits for something else would not notice, and would keep every other user out.
    if (os::shellNameGet(shell_))
        spawn("ipssh_hangup", kTerminalTaskPriority, [shell = shell_] { os::shellTerminate(shell); });
}

void SshSession::wake()
{
    woken_ = true;
    activity_.wakeAll();
}

void SshSession::awaitWake(int timeoutTicks)
{
    if (!woken_)
        activity_.waitForOutside(timeoutTicks);
    woken_ = false;
}

void SshSession::run()
{
    if (service_ == SshService::shell)
        runShell();
    else
        runMenus();
    ended_ = true;
    wake();
}

void SshSession::runShell()
{
    const os::ShellConfig values{{"ROLE", std::to_string(accessLevel_)}, {"USER", userName_}};
    if (os::shellGenericInit(values, nullptr, terminal_->fd(), &shell_) != os::kOk)
        return;
    enterInPortTable(service_, terminal_->fd(), os::shellTaskGet(shell_));
    os::shellWaitForEnd(shell_);
}

void SshSession::runMenus()
{
    auto* hook = moduleHook<StartHook>("korvaSSHStart");
    if (!hook)
        return;
    enterInPortTable(service_, terminal_->fd(), os::taskIdSelf());
    const auto done = [](void* session) { static_cast<SshSession*>(session)->ended_ = true; };
    // The module frees the record of a session that it has run.
    if (hook(terminal_->fd(), done, this, loginRecord_) == 0)
        loginRecord_ = nullptr;
}

} // namespace host
