#pragma once

#include <microhttpd.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Service.h"

namespace vellane::service {

// A few threads for work that must not hold up the event loop.
class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    void post(std::function<void()> job);
    void drain();  // waits until every posted job has finished

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable idle_;
    int running_ = 0;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The HTTP front: one event loop (libmicrohttpd with epoll), bounded bodies
// and connections; streams and slow work park their connection.
class Server {
public:
    explicit Server(Service& service);
    ~Server();
    bool start(std::string& error);
    void stop();
    std::uint16_t port() const;

    // Called by libmicrohttpd.
    MHD_Result handle(MHD_Connection* connection, const char* url, const char* method, const char* uploadData,
                      size_t* uploadSize, void** state);

private:
    Service& service_;
    WorkerPool workers_{2};
    MHD_Daemon* daemon_ = nullptr;
};

}  // namespace vellane::service
