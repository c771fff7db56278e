#include "Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <iostream>
#include <optional>

#include "CallerAddress.h"
#include "PathCodec.h"
#include "Routes.h"

namespace vellane::service {

namespace {

constexpr size_t kDefaultBodyLimit = 4u << 20;
constexpr size_t kUploadBodyLimit = 32u << 20;
constexpr size_t kSmallBodyLimit = 64u << 10;

// One request in flight: its body as it arrives, and the answer of slow work.
struct Exchange {
    std::string url;
    std::string body;
    size_t limit = kDefaultBodyLimit;
    bool tooLarge = false;
    bool parked = false;
    std::mutex mutex;
    std::optional<Reply> ready;
};

struct StreamHandle {
    std::shared_ptr<StreamClient> client;
    StreamHub* hub;
};

size_t bodyLimitFor(const std::string& url) {
    if (url.starts_with("/upload")) return kUploadBodyLimit;
    if (url == "/api/error" || url.starts_with("/api/FWSMailer")) return kSmallBodyLimit;
    return kDefaultBodyLimit;
}

std::optional<Method> methodOf(const char* name) {
    if (std::strcmp(name, "GET") == 0 || std::strcmp(name, "HEAD") == 0) return Method::Get;
    if (std::strcmp(name, "POST") == 0) return Method::Post;
    if (std::strcmp(name, "PUT") == 0) return Method::Put;
    if (std::strcmp(name, "DELETE") == 0) return Method::Delete;
    return std::nullopt;
}

// The path is split and decoded by us (the client's escapes are its own), so
// libmicrohttpd must leave it as it came.
size_t keepEscapes(void*, MHD_Connection*, char* text) {
    return std::strlen(text);
}

MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* headers = static_cast<std::map<std::string, std::string>*>(cls);
    std::string name(key);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    (*headers)[name] = value ? value : "";
    return MHD_YES;
}

MHD_Result collectArgument(void* cls, MHD_ValueKind, const char* key, const char* value) {
    (*static_cast<std::map<std::string, std::string>*>(cls))[key] = value ? value : "";
    return MHD_YES;
}

std::string peerOf(MHD_Connection* connection) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return "?";
    char text[INET6_ADDRSTRLEN] = {0};
    if (info->client_addr->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(info->client_addr)->sin_addr, text,
                  sizeof text);
    else if (info->client_addr->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(info->client_addr)->sin6_addr, text,
                  sizeof text);
    return text;
}

Request buildRequest(MHD_Connection* connection, const Exchange& ex, Method method) {
    Request r;
    r.method = method;
    const std::string_view url(ex.url);
    const size_t q = url.find('?');
    if (auto segments = splitPath(url.substr(0, q))) r.segments = std::move(*segments);
    if (q != std::string_view::npos) r.query = parseQuery(url.substr(q + 1));
    MHD_get_connection_values(connection, MHD_HEADER_KIND, collectHeader, &r.headers);
    std::map<std::string, std::string> args;
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collectArgument, &args);
    // libmicrohttpd hands the query apart from the url, still escaped.
    for (auto& [name, value] : args) {
        std::string v = value;
        for (char& c : v)
            if (c == '+') c = ' ';
        auto decoded = parseQuery(name + "=" + v);
        for (auto& [k, val] : decoded) r.query[k] = val;
    }
    r.body = ex.body;
    r.peer = peerOf(connection);
    return r;
}

ssize_t readStream(void* cls, uint64_t, char* buffer, size_t max) {
    return static_cast<StreamHandle*>(cls)->client->read(buffer, max);
}

void freeStream(void* cls) {
    auto* handle = static_cast<StreamHandle*>(cls);
    handle->client->detach();
    handle->hub->remove(handle->client.get());
    delete handle;
}

void requestDone(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Exchange*>(*state);
    *state = nullptr;
}

MHD_Result queue(MHD_Connection* connection, MHD_Response* response, int code) {
    MHD_add_response_header(response, "Cache-Control", "no-store");
    const MHD_Result rc = MHD_queue_response(connection, static_cast<unsigned>(code), response);
    MHD_destroy_response(response);
    return rc;
}

}  // namespace

WorkerPool::WorkerPool(int threads) {
    for (int i = 0; i < threads; ++i) {
        threads_.emplace_back([this] {
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock lock(mutex_);
                    ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                    if (jobs_.empty()) return;
                    job = std::move(jobs_.front());
                    jobs_.pop_front();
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

void WorkerPool::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

Server::Server(Service& service) : service_(service) {}

Server::~Server() {
    stop();
}

std::uint16_t Server::port() const {
    if (!daemon_) return 0;
    const auto* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    return info ? info->port : 0;
}

static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                            const char*, const char* uploadData, size_t* uploadSize, void** state) {
    return static_cast<Server*>(cls)->handle(connection, url, method, uploadData, uploadSize, state);
}

bool Server::start(std::string& error) {
    sockaddr_storage address{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    if (inet_pton(AF_INET, service_.options.host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(service_.options.port);
        length = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, service_.options.host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(service_.options.port);
        length = sizeof(sockaddr_in6);
        flags |= MHD_USE_IPv6;
    } else {
        error = "not an IP address: " + service_.options.host;
        return false;
    }
    (void)length;
    daemon_ = MHD_start_daemon(flags, service_.options.port, nullptr, nullptr, &onRequest, this,
                               MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
                               MHD_OPTION_CONNECTION_LIMIT, 4096u, MHD_OPTION_CONNECTION_TIMEOUT, 120u,
                               MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(64u << 10),
                               MHD_OPTION_UNESCAPE_CALLBACK, &keepEscapes, nullptr,
                               MHD_OPTION_NOTIFY_COMPLETED, &requestDone, nullptr, MHD_OPTION_END);
    if (!daemon_) {
        error = "cannot listen on " + service_.options.host + ":" + std::to_string(service_.options.port);
        return false;
    }
    return true;
}

void Server::stop() {
    if (!daemon_) return;
    // No connection may stay parked: slow work finishes and streams end first.
    MHD_quiesce_daemon(daemon_);
    workers_.drain();
    service_.streams.closeAll();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

MHD_Result Server::handle(MHD_Connection* connection, const char* url, const char* methodName,
                          const char* uploadData, size_t* uploadSize, void** state) {
    auto* ex = static_cast<Exchange*>(*state);
    if (!ex) {
        ex = new Exchange;
        ex->url = url;
        ex->limit = bodyLimitFor(ex->url);
        *state = ex;
        if (const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length"))
            ex->tooLarge = std::strtoull(length, nullptr, 10) > ex->limit;
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        if (!ex->tooLarge && ex->body.size() + *uploadSize <= ex->limit)
            ex->body.append(uploadData, *uploadSize);
        else
            ex->tooLarge = true;
        *uploadSize = 0;
        return MHD_YES;
    }

    Reply reply;
    if (ex->parked) {
        std::lock_guard lock(ex->mutex);
        reply = std::move(*ex->ready);
    } else {
        const auto method = methodOf(methodName);
        if (!method) {
            reply = Reply::error(status::bad, "unknown method");
        } else if (ex->tooLarge) {
            reply = Reply::error(status::tooLarge, "the request is too large");
        } else {
            Request request = buildRequest(connection, *ex, *method);
            request.peer =
                callerAddress(request.peer, request.header("x-forwarded-for"), service_.options.trustedProxy);
            try {
                reply = dispatch(service_, request);
            } catch (const std::exception& e) {
                std::cerr << "request failed: " << e.what() << '\n';
                reply = Reply::error(status::failed, "the service could not complete the request");
            }
        }
        if (reply.deferred) {
            ex->parked = true;
            MHD_suspend_connection(connection);
            workers_.post([ex, connection, job = std::move(reply.deferred)] {
                Reply done;
                try {
                    done = job();
                } catch (const std::exception& e) {
                    std::cerr << "request failed: " << e.what() << '\n';
                    done = Reply::error(status::failed, "the service could not complete the request");
                }
                std::lock_guard lock(ex->mutex);
                ex->ready = std::move(done);
                MHD_resume_connection(connection);
            });
            return MHD_YES;
        }
    }

    if (reply.stream) {
        auto client = service_.streams.open(reply.streamAccount, connection);
        if (!client) {
            MHD_Response* busy = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
            return queue(connection, busy, status::tooMany);
        }
        for (const Word& w : reply.words) client->push(w.text);
        auto* handle = new StreamHandle{client, &service_.streams};
        MHD_Response* response =
            MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 256, &readStream, handle, &freeStream);
        MHD_add_response_header(response, "Content-Type", "text/plain; charset=utf-8");
        MHD_add_response_header(response, "X-Accel-Buffering", "no");
        return queue(connection, response, status::ok);
    }

    // The change is committed by now, so a woken client finds it.
    for (const Word& w : reply.words) service_.streams.send(w.account, w.text);
    MHD_Response* response =
        MHD_create_response_from_buffer(reply.body.size(), reply.body.data(), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, "Content-Type", reply.contentType.c_str());
    return queue(connection, response, reply.status);
}

}  // namespace vellane::service
