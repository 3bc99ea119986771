/// The module's side of an SSH connection: the login, and the shell or the menus on a pseudo terminal.
#pragma once

#include "os/shell.h"
#include "platform/host/kernel/scheduler.h"
#include "platform/host/network/ssh_server.h"
#include "platform/host/serial/terminals.h"

#include <memory>
#include <optional>
#include <string>

namespace host {

/// Shared by the task that serves the connection and the one that waits for the module, since either may end first.
class SshSession : public std::enable_shared_from_this<SshSession> {
public:
    explicit SshSession(SshService service) : service_(service) {}
    SshSession(const SshSession&) = delete;
    SshSession& operator=(const SshSession&) = delete;
    ~SshSession();

    /// Asks the module, which may take as long as a RADIUS server does, unless the name is locked out.
    bool logIn(const char* name, const char* password);
    [[nodiscard]] bool loggedIn() const { return loginRecord_ != nullptr || started(); }

    /// False when nobody is logged in, it was started before, or the service has all the clients it may have.
    bool start();
    [[nodiscard]] bool started() const { return terminal_.has_value(); }
    /// The module is done, though its last output may still wait.
    [[nodiscard]] bool ended() const { return ended_; }
    /// Only once it has started.
    RemoteTerminal& terminal() { return *terminal_; }
    /// The client is gone: the module finds its terminal dead, and the place is free for another.
    void hangUp();

    /// Says that the connection's task has something to do.
    void wake();
    /// Returns at once if there was a `wake` since the last wait.
    void awaitWake(int timeoutTicks);

private:
    void run();
    void runShell();
    void runMenus();

    SshService service_;
    std::string userName_;
    std::int16_t accessLevel_ = 0;
    void* loginRecord_ = nullptr;
    os::ShellId shell_ = os::ShellId::none;
    bool counted_ = false;
    bool ended_ = false;
    bool woken_ = false;
    WaitQueue activity_{"an SSH client"};
    std::optional<RemoteTerminal> terminal_;
};

} // namespace host
