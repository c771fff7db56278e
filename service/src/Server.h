#pragma once

#include <microhttpd.h>
#include <sys/socket.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "BatchWriter.h"
#include "ConnectionCaps.h"
#include "Http.h"
#include "Service.h"
#include "WorkerPool.h"

namespace vellane::service {

struct Exchange;

// The HTTP front: one event loop (libmicrohttpd with epoll) reads requests,
// checks each one's right and size as soon as its headers are in, and parks
// its connection while the handler runs apart: small writes together on the
// batch writer, reads and large writes on the request workers, passcode
// hashing and mail on threads of their own. Nothing slow runs on the loop,
// and an answer goes out once what it did is on disk.
class Server {
public:
    explicit Server(Service& service, CapLimits caps = {});
    ~Server();
    bool start(std::string& error);
    void stop();
    std::uint16_t port() const;

    // The caller's address of this connection: the socket's peer, or what the
    // trusted proxy says in X-Forwarded-For. Throttles and the caps per
    // address count by it. A new connection is counted under its peer (the
    // proxy, for one from there) until its first request names the caller;
    // from then on it counts under the address its latest request named, so
    // a proxy's connections are shared out among the callers behind it.
    std::string callerAddress(MHD_Connection* connection) const;
    // What the caps count an address under: an IPv6 caller by its network.
    static std::string capKey(const std::string& address);

    // Called by libmicrohttpd.
    MHD_Result handle(MHD_Connection* connection, const char* url, const char* method, const char* uploadData,
                      size_t* uploadSize, void** state);
    MHD_Result admit(const sockaddr* address, socklen_t length);
    void connectionEvent(MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code);
    void requestEnded(Exchange* exchange);

private:
    MHD_Result begin(MHD_Connection* connection, const char* url, const char* method, void** state);
    Reply run(Exchange* exchange);
    void startWrite(Exchange* exchange, MHD_Connection* connection);
    void startRead(Exchange* exchange, MHD_Connection* connection);
    void admit(std::int64_t account, std::function<void()> start);
    void release(std::int64_t account);
    void finish(Exchange* exchange, MHD_Connection* connection, Reply reply);
    MHD_Result answer(MHD_Connection* connection, Exchange& exchange);

    Service& service_;
    ConnectionCaps caps_;
    BatchWriter writer_;
    WorkerPool requests_{8};
    WorkerPool hashing_{3};
    // Writes of one account keep their order: while a large write of it runs
    // on a worker, its later writes wait here, in order, for it to end.
    std::mutex orderMutex_;
    // Accounts with a request under way, and their requests that wait.
    std::set<std::int64_t> busy_;
    std::map<std::int64_t, std::deque<std::function<void()>>> queued_;
    MHD_Daemon* daemon_ = nullptr;
};

}  // namespace vellane::service
