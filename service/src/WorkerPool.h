#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vellane::service {

// A few threads for work that must not hold up the event loop.
class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    void post(std::function<void()> job);
    void drain();            // waits until every posted job has finished
    size_t waiting() const;  // posted and not started yet

private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable idle_;
    int running_ = 0;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vellane::service
