#include "platform/host/network/ssh_connection.h"

#include "platform/host/network/session_urgency.h"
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
/// A session's output leaves no faster than a serial line's at its fastest, 115,200 baud with ten bits to a
/// character, and the shell or the menus that write it wait meanwhile, as they would at a port. That bounds the work
/// that a client's keys can have them do: a redrawn screen or a listing is worth as much as it writes.
class OutputPace {
public:
    /// What may leave now.
    [[nodiscard]] std::size_t allowance()
    {
        const auto now = uptime();
        credit_ = std::min(credit_ + (now - last_).count() * kLineBytesPerSecond, kBurst * kMicroseconds);
        last_ = now;
        return static_cast<std::size_t>(std::max<std::int64_t>(credit_ / kMicroseconds, 0));
    }
    void spent(std::size_t bytes) { credit_ -= static_cast<std::int64_t>(bytes) * kMicroseconds; }

    /// Ticks until a tenth of a second's worth of `pending` bytes may leave.
    [[nodiscard]] int ticksUntilRoom(std::size_t pending) const
    {
        const std::int64_t wanted =
            std::min<std::int64_t>(static_cast<std::int64_t>(pending), kLineBytesPerSecond / 10) * kMicroseconds;
        const std::int64_t missing = wanted - credit_;
        return missing <= 0 ? 0 : static_cast<int>(missing / kLineBytesPerSecond / 1000) + 1;
    }

private:
    static constexpr std::int64_t kLineBytesPerSecond = 115'200 / 10;
    static constexpr std::int64_t kMicroseconds = 1'000'000;
    /// A whole screen goes at once to a session that has been quiet.
    static constexpr std::int64_t kBurst = 4096;

    std::chrono::microseconds last_ = uptime();
    /// In millionths of a byte, so that no fraction is lost however often it is asked.
    std::int64_t credit_ = kBurst * kMicroseconds;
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
            const std::size_t room = std::min<std::size_t>(ssh_channel_window_size(channel_), pace_.allowance());
            const std::string text(terminal.output().substr(0, room));
            const int count =
                text.empty() ? 0 : ssh_channel_write(channel_, text.data(), static_cast<std::uint32_t>(text.size()));
            if (count <= 0)
                return;
            pace_.spent(count);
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
        const bool held = session_->started() && !closed_ && !session_->terminal().output().empty();
        // Output that only the pace holds back may leave before anything wakes the task.
        const int paced = held ? pace_.ticksUntilRoom(session_->terminal().output().size()) : 0;
        session_->awaitWake(paced > 0 ? std::min(paced, kLookAgainTicks) : kLookAgainTicks);
        unwatchHostFd(fd_);
    }

    ssh_session ssh_;
    int fd_;
    std::shared_ptr<SshSession> session_;
    ssh_server_callbacks_struct serverCallbacks_{};
    ssh_channel_callbacks_struct channelCallbacks_{};
    ssh_channel channel_ = nullptr;
    bool closed_ = false;
    SessionUrgency urgency_;
    OutputPace pace_;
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
