#pragma once

#include <microhttpd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vellane::service {

// One open stream: words wait here until the connection can take them. The
// connection is suspended while nothing waits, so an idle stream costs no
// thread and no polling.
class StreamClient {
public:
    StreamClient(std::int64_t account, MHD_Connection* connection);

    void push(const std::string& word);
    void close();
    // Called by the response's reader; copies at most one whole word.
    ssize_t read(char* buffer, size_t max);
    void detach();  // the connection is gone

    std::int64_t account() const { return account_; }
    std::chrono::steady_clock::time_point opened() const { return opened_; }
    // Kept by the hub's heartbeat alone.
    std::chrono::steady_clock::time_point lastBeat;

private:
    void wakeLocked();

    const std::int64_t account_;
    const std::chrono::steady_clock::time_point opened_;
    std::mutex mutex_;
    MHD_Connection* connection_;
    std::deque<std::string> pending_;
    bool suspended_ = false;
    bool closed_ = false;
};

struct StreamLimits {
    size_t perAccount = 8;
    size_t total = 4000;
    std::chrono::seconds fastHeartbeat{1};
    std::chrono::seconds fastPeriod{10};
    std::chrono::seconds slowHeartbeat{20};
};

class StreamHub {
public:
    explicit StreamHub(StreamLimits limits = {});
    ~StreamHub();

    // Registers a stream; the oldest of the account is ended beyond the cap.
    // Gives none when the service holds as many streams as it takes.
    std::shared_ptr<StreamClient> open(std::int64_t account, MHD_Connection* connection);
    void remove(const StreamClient* client);
    void send(std::int64_t account, const std::string& word);
    void closeAll();
    size_t count() const;

private:
    void heartbeat();

    StreamLimits limits_;
    mutable std::mutex mutex_;
    std::multimap<std::int64_t, std::shared_ptr<StreamClient>> clients_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread ticker_;
};

}  // namespace vellane::service
