/// A task in which a driver calls the module back, so that the callbacks may wait.
#pragma once

#include "platform/host/kernel/scheduler.h"

#include <deque>
#include <utility>

namespace host {

/// Lives as long as the process.
class DriverTask {
public:
    explicit DriverTask(std::string name) : name_(std::move(name)) {}

    /// Call it when a callback is installed. A board that has none is spared the task.
    void start()
    {
        if (!std::exchange(started_, true))
            spawn(name_, kPriority, [this] { serve(); });
    }

    /// May be called at interrupt level. Jobs run in the order they were posted.
    void post(std::function<void()> job)
    {
        jobs_.push_back(std::move(job));
        idle_.wakeOne();
    }

private:
    static constexpr int kPriority = 0;

    [[noreturn]] void serve()
    {
        for (;;) {
            while (jobs_.empty())
                idle_.wait(os::kWaitForever);
            jobs_.front()();
            jobs_.pop_front();
        }
    }

    std::string name_;
    bool started_ = false;
    std::deque<std::function<void()>> jobs_;
    WaitQueue idle_{"driver job"};
};

} // namespace host
