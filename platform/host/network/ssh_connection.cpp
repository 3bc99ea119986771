#include "platform/host/network/ssh_connection.h"

#include "platform/host/board/watchdog.h"
#include "platform/host/network/ssh_session.h"

#include <libssh/callbacks.h>
#include <libssh/server.h>

#include <algorithm>
#include <array>
#include <memory>
#include <poll.h>

namespace host {
namespace {

using namespace std::chrono_literals;

constexpr int kLoginAttempts = 3;
/// From connecting to the start of the session.
constexpr auto kLoginTime = 120s;
/// From the end of the session to the client's taking its last output and leaving.
constexpr auto kLeavingTime = 5s;
/// The library may take in a packet while it sends one, and then nothing wakes the task for it.
constexpr int kLookAgainTicks = 100;
/// Of the keys that a client sends, one turn of the task passes at most this many blocks.
constexpr int kBlocksPerTurn = 4;
/// A session's keys and output go before every application process that the watchdog leaves time to run, as the
/// console's do, so that an engineer can look at one that runs away. Still after the watchdog's service itself: the
/// task also reads whatever else a logged-in client sends.
constexpr int kSessionPriority = kWatchdogServicePriority + 1;
/// Of each window, a session's task has this much of the processor at its own priority, and waits behind the
/// applications for the rest: a client that floods the server with what it may send once logged in has no more.
constexpr auto kShareWindow = 100ms;
constexpr auto kUrgentShare = 25ms;

/// Whether a connection's task goes before the applications' processes: only once its session has started, and only
/// within its share of the processor.
class Urgency {
public:
    /// After each turn of the task's work.
    void update(bool sessionStarted)
    {
        const auto now = uptime();
        const auto used = ownProcessorTime();
        if (now - windowStart_ >= kShareWindow) {
            windowStart_ = now;
            usedBefore_ = used;
        }
        const bool urgent = sessionStarted && used - usedBefore_ < kUrgentShare;
        const int wanted = urgent ? kSessionPriority : kConnectionPriority;
        if (int priority = 0; os::taskPriorityGet(task_, &priority) == os::kOk && priority == wanted)
            return;
        // Once it is lowered, the applications might never leave it a turn to see that the next window has begun.
        if (sessionStarted && !urgent) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(windowStart_ + kShareWindow - now);
            raise_->start(left.count(), [task = task_] { os::taskPrioritySet(task, kSessionPriority); });
        }
        os::taskPrioritySet(task_, wanted);
    }

private:
    os::TaskId task_ = os::taskIdSelf();
    std::chrono::microseconds windowStart_ = uptime();
    std::chrono::microseconds usedBefore_ = ownProcessorTime();
    /// Kept on the heap: should the task be deleted, it outlives the task's stack, and then raises no task.
    std::shared_ptr<Alarm> raise_ = std::make_shared<Alarm>();
};

class Connection {
public:
    Connection(SshService service, ssh_session ssh)
        : ssh_(ssh), fd_(ssh_get_fd(ssh)), session_(std::make_shared<SshSession>(service))
    {
        ssh_callbacks_init(&serverCallbacks_);
        serverCallbacks_.userdata = this;
        serverCallbacks_.auth_password_function = onPassword;
        serverCallbacks_.channel_open_request_session_function = onChannel;
        ssh_set_server_callbacks(ssh_, &serverCallbacks_);
        ssh_set_auth_methods(ssh_, SSH_AUTH_METHOD_PASSWORD);
        ssh_set_blocking(ssh_, 0);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    ~Connection()
    {
        session_->hangUp();
        ssh_disconnect(ssh_);
    }

    void serve()
    {
        int exchanged = SSH_AGAIN;
        while ((exchanged = ssh_handle_key_exchange(ssh_)) == SSH_AGAIN && uptime() < deadline_)
            awaitActivity();
        const std::unique_ptr<ssh_event_struct, decltype(&ssh_event_free)> event(ssh_event_new(), ssh_event_free);
        if (exchanged != SSH_OK || !event || ssh_event_add_session(event.get(), ssh_) != SSH_OK)
            return;

        while (ssh_event_dopoll(event.get(), 0) != SSH_ERROR && goesOn()) {
            if (session_->started()) {
                passInput();
                passOutput();
            }
            urgency_.update(session_->started());
            awaitActivity();
        }
        ssh_event_remove_session(event.get(), ssh_);
    }

private:
    static int onPassword(ssh_session, const char* name, const char* password, void* userdata)
    {
        auto& self = *static_cast<Connection*>(userdata);
        if (self.failedLogins_ < kLoginAttempts && self.session_->logIn(name, password))
            return SSH_AUTH_SUCCESS;
        ++self.failedLogins_;
        return SSH_AUTH_DENIED;
    }

    static ssh_channel onChannel(ssh_session ssh, void* userdata)
    {
        auto& self = *static_cast<Connection*>(userdata);
        if (!self.session_->loggedIn() || self.channel_ || !(self.channel_ = ssh_channel_new(ssh)))
            return nullptr;

        auto& callbacks = self.channelCallbacks_;
        ssh_callbacks_init(&callbacks);
        callbacks.userdata = self.session_.get();
        callbacks.channel_pty_request_function = [](ssh_session, ssh_channel, const char*, int, int, int, int, void*) {
            return 0;
        };
        callbacks.channel_shell_request_function = [](ssh_session, ssh_channel, void* session) {
            return static_cast<SshSession*>(session)->start() ? 0 : 1;
        };
        ssh_set_channel_callbacks(self.channel_, &callbacks);
        return self.channel_;
    }

    bool goesOn()
    {
        if (!ssh_is_connected(ssh_) || failedLogins_ >= kLoginAttempts)
            return false;
        if (channel_ && !closed_ && ssh_channel_is_closed(channel_))
            return false;
        if (session_->started() && !session_->ended())
            deadline_ = uptime() + kLeavingTime;
        return uptime() < deadline_;
    }

    void passInput()
    {
        // While the terminal is full the keys stay with the library, whose window then holds the client back.
        std::array<char, 4096> block{};
        for (int blocks = 0; !closed_; ++blocks) {
            if (!keys_.empty())
                keys_.erase(0, session_->terminal().input(keys_));
            if (keys_.empty() && blocks == kBlocksPerTurn) {
                // A client that never stops sending must leave the task a turn for its output and its share.
                session_->wake();
                return;
            }
            const int count = keys_.empty() ? ssh_channel_read_nonblocking(channel_, block.data(), block.size(), 0) : 0;
            if (count <= 0)
                return;
            keys_.assign(block.data(), count);
        }
    }

    void passOutput()
    {
        RemoteTerminal& terminal = session_->terminal();
        while (!closed_ && !terminal.output().empty()) {
            const std::string text(terminal.output().substr(0, ssh_channel_window_size(channel_)));
            const int count =
                text.empty() ? 0 : ssh_channel_write(channel_, text.data(), static_cast<std::uint32_t>(text.size()));
            if (count <= 0)
                return;
            terminal.consume(count);
        }
        if (session_->ended() && !closed_) {
            closed_ = true;
            session_->hangUp();
            ssh_channel_request_send_exit_status(channel_, 0);
            ssh_channel_close(channel_);
        }
    }

    void awaitActivity()
    {
        if (ssh_get_fd(ssh_) != fd_)
            return;
        const short events = (ssh_get_poll_flags(ssh_) & SSH_WRITE_PENDING) ? POLLIN | POLLOUT : POLLIN;
        watchHostFd(fd_, events, [fd = fd_, session = session_](short) {
            unwatchHostFd(fd);
            session->wake();
        });
        session_->awaitWake(kLookAgainTicks);
        unwatchHostFd(fd_);
    }

    ssh_session ssh_;
    int fd_;
    std::shared_ptr<SshSession> session_;
    ssh_server_callbacks_struct serverCallbacks_{};
    ssh_channel_callbacks_struct channelCallbacks_{};
    ssh_channel channel_ = nullptr;
    bool closed_ = false;
    Urgency urgency_;
    int failedLogins_ = 0;
    std::string keys_;
    std::chrono::microseconds deadline_ = uptime() + kLoginTime;
};

} // namespace

void serveSshConnection(SshService service, ssh_session connection)
{
    Connection(service, connection).serve();
}

} // namespace host
