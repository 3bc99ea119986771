#pragma once

#include "platform/host/kernel/scheduler.h"

#include <deque>

namespace host {

/// Has a task of the highest priority do, in order, what cannot be done at interrupt level. Lives for ever.
class JobQueue {
public:
    explicit JobQueue(std::string taskName) : taskName_(std::move(taskName)) {}

    /// The first job starts the task.
    void add(std::function<void()> job);

private:
    void serve();

    std::string taskName_;
    bool started_ = false;
    std::deque<std::function<void()>> jobs_;
    WaitQueue idle_{"a job"};
};

} // namespace host
