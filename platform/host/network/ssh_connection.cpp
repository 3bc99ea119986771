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
/// A session's task goes before the applications for a share of the processor, and for the keys of a fast serial
/// line: the keys are what the session's shell or menus, more urgent still, then work on. Each share is a credit that
/// grows with time up to one window's worth. What the task spends beyond it, in a long key exchange say, or what a
/// client that floods the server with keys sends beyond it, is paid back behind the applications.
constexpr auto kShareWindow = 100ms;
constexpr auto kUrgentShare = 25ms;
constexpr std::int64_t kUrgentKeys = 1024;
/// What the task spent while the applications were idle is paid back within a second, once they are busy.
constexpr int kPaybackWindows = 10;
constexpr auto kShares = kShareWindow / kUrgentShare;
constexpr std::chrono::microseconds kWindow = kShareWindow;

class Urgency {
public:
    /// After each turn of the task's work, with the keys that it passed to the session.
    void update(bool sessionStarted, std::size_t keys)
    {
        const auto now = uptime();
        const auto used = ownProcessorTime();
        const auto elapsed = now - last_;
        time_ = std::clamp<std::chrono::microseconds>(time_ + elapsed / kShares - (used - usedBefore_),
                                                      -kUrgentShare * kPaybackWindows, kUrgentShare);
        keys_ = std::clamp(keys_ + elapsed.count() * kUrgentKeys / kWindow.count() - static_cast<std::int64_t>(keys),
                           -kUrgentKeys * kPaybackWindows, kUrgentKeys);
        last_ = now;
        usedBefore_ = used;

        const bool urgent = sessionStarted && time_.count() > 0 && keys_ > 0;
        const int wanted = urgent ? kSessionPriority : kConnectionPriority;
        if (int priority = 0; os::taskPriorityGet(task_, &priority) == os::kOk && priority == wanted)
            return;
        // Once it is lowered, the applications might never leave it a turn to see that its credit has come back.
        if (sessionStarted && !urgent) {
            const auto owed =
                std::max(-time_ * kShares, std::chrono::microseconds(-keys_ * kWindow.count() / kUrgentKeys));
            const auto ticks = std::chrono::ceil<std::chrono::milliseconds>(owed).count() + 1;
            raise_->start(ticks, [task = task_] { os::taskPrioritySet(task, kSessionPriority); });
        }
        os::taskPrioritySet(task_, wanted);
    }

private:
    os::TaskId task_ = os::taskIdSelf();
    std::chrono::microseconds last_ = uptime();
    std::chrono::microseconds usedBefore_ = ownProcessorTime();
    std::chrono::microseconds time_ = kUrgentShare;
    std::int64_t keys_ = kUrgentKeys;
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
            std::size_t keys = 0;
            if (session_->started()) {
                keys = passInput();
                passOutput();
            }
            urgency_.update(session_->started(), keys);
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

    /// Returns how many keys the session took.
    std::size_t passInput()
    {
        // While the terminal is full the keys stay with the library, whose window then holds the client back.
        std::array<char, 4096> block{};
        std::size_t passed = 0;
        for (int blocks = 0; !closed_; ++blocks) {
            if (!keys_.empty()) {
                const std::size_t taken = session_->terminal().input(keys_);
                keys_.erase(0, taken);
                passed += taken;
            }
            if (keys_.empty() && blocks == kBlocksPerTurn) {
                // A client that never stops sending must leave the task a turn for its output and its share.
                session_->wake();
                return passed;
            }
            const int count = keys_.empty() ? ssh_channel_read_nonblocking(channel_, block.data(), block.size(), 0) : 0;
            if (count <= 0)
                return passed;
            keys_.assign(block.data(), count);
        }
        return passed;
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
