/*
 * Runs posted jobs on a fixed set of threads that share one queue under one mutex. Posting wakes
 * one worker through ready_, and a worker signals idle_ after its job so that drain() looks again.
 */
#include "WorkerPool.h"

namespace vellane::service {

WorkerPool::WorkerPool(int threads) {
    for (int i = 0; i < threads; ++i) {
        threads_.emplace_back([this] {
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock lock(mutex_);
                    ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                    // The stop flag alone does not end a worker: jobs still queued at destruction
                    // are run first.
                    if (jobs_.empty()) return;
                    job = std::move(jobs_.front());
                    jobs_.pop_front();
                    // Counted under the same lock as the pop, so drain() cannot find the queue
                    // empty while this job is uncounted.
                    ++running_;
                }
                job();
                {
                    std::lock_guard lock(mutex_);
                    --running_;
                }
                idle_.notify_all();
            }
        });
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && running_ == 0; });
}

size_t WorkerPool::waiting() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void WorkerPool::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

}  // namespace vellane::service
