#pragma once

#include "platform/host/kernel/scheduler.h"

#include <unistd.h>
#include <utility>

namespace host {

/// A descriptor of the host, which is no longer watched once it is closed.
class HostFd {
public:
    explicit HostFd(int fd = -1) : fd_(fd) {}
    HostFd(HostFd&& other) noexcept : fd_(other.release()) {}
    HostFd& operator=(HostFd&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~HostFd()
    {
        if (fd_ < 0)
            return;
        unwatchHostFd(fd_);
        close(fd_);
    }

    explicit operator bool() const { return fd_ >= 0; }
    [[nodiscard]] int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

} // namespace host
