#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "Database.h"
#include "Http.h"

namespace vellane::service {

// Small writes run one after another on one thread, all that arrived
// together in one transaction: one commit and one sync for the lot. Each
// write is a savepoint of its own, so one that fails takes nothing else
// with it; if the whole cannot be committed, every one of them fails.
class BatchWriter {
public:
    using Job = std::function<Reply()>;       // runs inside the batch
    using Done = std::function<void(Reply)>;  // once the batch is committed, or not

    explicit BatchWriter(Database& db);
    ~BatchWriter();
    void post(Job job, Done done);
    void drain();  // waits until everything posted is done

private:
    void loop();
    void runTurn(std::deque<std::pair<Job, Done>>& turn);

    Database& db_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::pair<Job, Done>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vellane::service
