/*
 * Queues jobs from other threads and runs them on one writer thread, up to 512 in a transaction.
 * loop moves a turn out of jobs_ under mutex_, and runTurn works on it with the lock released, so
 * posting goes on meanwhile. Callbacks run once the commit has succeeded or failed.
 */
#include "BatchWriter.h"

#include <iostream>
#include <vector>

namespace vellane::service {

namespace {

constexpr size_t kMostPerTurn = 512;

}  // namespace

BatchWriter::BatchWriter(Database& db) : db_(db), thread_([this] { loop(); }) {}

// stopping_ ends loop only when jobs_ is empty, so what is still queued runs before join returns.
BatchWriter::~BatchWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void BatchWriter::post(Job job, Done done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.emplace_back(std::move(job), std::move(done));
    }
    wake_.notify_one();
}

void BatchWriter::drain() {
    std::unique_lock lock(mutex_);
    // busy_ covers the turn already taken out of jobs_ but not yet answered.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void BatchWriter::loop() {
    Database::setThreadMode(Database::Mode::Write);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        std::deque<std::pair<Job, Done>> turn;
        while (!jobs_.empty() && turn.size() < kMostPerTurn) {
            turn.push_back(std::move(jobs_.front()));
            jobs_.pop_front();
        }
        busy_ = true;
        lock.unlock();
        runTurn(turn);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

void BatchWriter::runTurn(std::deque<std::pair<Job, Done>>& turn) {
    std::vector<Reply> replies;
    replies.reserve(turn.size());
    try {
        Database::Batch batch(db_);
        for (auto& [job, done] : turn) replies.push_back(job());
        batch.commit();
    } catch (const std::exception& e) {
        // A throw from a job or from the commit discards the replies gathered so far.
        std::cerr << "writes could not be committed: " << e.what() << '\n';
        replies.assign(turn.size(),
                       Reply::error(status::failed, "the service could not complete the request"));
    }
    // A callback may post, but drain would wait here for its own turn forever.
    for (size_t i = 0; i < turn.size(); ++i) turn[i].second(std::move(replies[i]));
}

}  // namespace vellane::service
