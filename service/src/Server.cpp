#include "Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <iostream>
#include <optional>

#include "CallerAddress.h"
#include "Handlers.h"
#include "PathCodec.h"
#include "Routes.h"

namespace vellane::service {

namespace {

constexpr size_t kDefaultBodyLimit = 4u << 20;
constexpr size_t kUploadBodyLimit = 32u << 20;
constexpr size_t kSmallBodyLimit = 64u << 10;

}  // namespace

// One request in flight: what its headers said, its body as it arrives, and
// the answer of the work done apart.
struct Exchange {
    Request request;
    Match match;
    size_t limit = kDefaultBodyLimit;
    std::int64_t account = 0;      // counted against the account's cap while set
    size_t declared = 0;           // the length its headers give
    std::optional<Reply> refusal;  // answered once a short body is dropped
    bool parked = false;
    std::mutex mutex;
    std::optional<Reply> ready;
};

namespace {

// What libmicrohttpd keeps for a connection: the address it is counted under.
struct ConnectionState {
    std::string address;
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

// Two lengths that differ would be read one way here and another way by a
// proxy in front.
MHD_Result checkLength(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* seen = static_cast<std::optional<std::string>*>(cls);
    if (strcasecmp(key, "Content-Length") != 0) return MHD_YES;
    const std::string text = value ? value : "";
    if (seen->has_value() && **seen != text) {
        *seen = std::string("\n");  // no length looks like this
        return MHD_NO;
    }
    *seen = text;
    return MHD_YES;
}

bool lengthsDisagree(MHD_Connection* connection) {
    std::optional<std::string> seen;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, checkLength, &seen);
    return seen && *seen == "\n";
}

std::string addressText(const sockaddr* address) {
    if (!address) return "?";
    char text[INET6_ADDRSTRLEN] = {0};
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

Request readHeaders(MHD_Connection* connection, const std::string& url, Method method) {
    Request r;
    r.method = method;
    const std::string_view path(url);
    const size_t q = path.find('?');
    if (auto segments = splitPath(path.substr(0, q))) r.segments = std::move(*segments);
    if (q != std::string_view::npos) r.query = parseQuery(path.substr(q + 1));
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

MHD_Result queue(MHD_Connection* connection, MHD_Response* response, int code) {
    MHD_add_response_header(response, "Cache-Control", "no-store");
    const MHD_Result rc = MHD_queue_response(connection, static_cast<unsigned>(code), response);
    MHD_destroy_response(response);
    return rc;
}

MHD_Result queueReply(MHD_Connection* connection, const Reply& reply, bool closing = false) {
    MHD_Response* response = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, "Content-Type", reply.contentType.c_str());
    if (closing) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    return queue(connection, response, reply.status);
}

// A refusal before the body was read. A large body stays unread and the
// connection ends after the answer; a short one is read and dropped first,
// so that the answer surely reaches its caller (a connection closed on
// unread data may lose what was sent on it).
MHD_Result refuse(MHD_Connection* connection, Exchange& ex, Reply reply) {
    if (ex.declared > kSmallBodyLimit) return queueReply(connection, reply, true);
    ex.refusal = std::move(reply);
    return MHD_YES;
}

MHD_Result refuse(MHD_Connection* connection, Exchange& ex, int code, const std::string& message) {
    return refuse(connection, ex, Reply::error(code, message));
}

Reply runSafely(const std::function<Reply()>& job) {
    try {
        return job();
    } catch (const std::exception& e) {
        std::cerr << "request failed: " << e.what() << '\n';
        return Reply::error(status::failed, "the service could not complete the request");
    }
}

MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                     const char* uploadData, size_t* uploadSize, void** state) {
    return static_cast<Server*>(cls)->handle(connection, url, method, uploadData, uploadSize, state);
}

MHD_Result onAccept(void* cls, const sockaddr* address, socklen_t length) {
    return static_cast<Server*>(cls)->admit(address, length);
}

void onConnection(void* cls, MHD_Connection* connection, void** context,
                  MHD_ConnectionNotificationCode code) {
    static_cast<Server*>(cls)->connectionEvent(connection, context, code);
}

void onRequestDone(void* cls, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    static_cast<Server*>(cls)->requestEnded(static_cast<Exchange*>(*state));
    *state = nullptr;
}

}  // namespace

Server::Server(Service& service, CapLimits caps) : service_(service), caps_(caps), writer_(service.db) {}

Server::~Server() {
    stop();
}

std::uint16_t Server::port() const {
    if (!daemon_) return 0;
    const auto* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    return info ? info->port : 0;
}

std::string Server::callerAddress(MHD_Connection* connection) const {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    const char* forwarded = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "X-Forwarded-For");
    return vellane::service::callerAddress(addressText(info ? info->client_addr : nullptr),
                                           forwarded ? forwarded : "", service_.options.trustedProxy);
}

std::string Server::capKey(const std::string& address) {
    return placeOf(address);
}

bool Server::start(std::string& error) {
    sockaddr_storage address{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    // One event loop: requests reach the handlers in the order it read them,
    // so that the writes a client sends one after another are stored so.
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    if (inet_pton(AF_INET, service_.options.host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(service_.options.port);
    } else if (inet_pton(AF_INET6, service_.options.host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(service_.options.port);
        flags |= MHD_USE_IPv6;
    } else {
        error = "not an IP address: " + service_.options.host;
        return false;
    }
    // Strict for clients: a request that a proxy in front might read
    // otherwise (no Host, a blank in the path) is refused.
    daemon_ = MHD_start_daemon(flags, service_.options.port, &onAccept, this, &onRequest, this,
                               MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
                               MHD_OPTION_CONNECTION_LIMIT, 4096u, MHD_OPTION_CONNECTION_TIMEOUT, 120u,
                               MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(64u << 10),
                               MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_UNESCAPE_CALLBACK, &keepEscapes,
                               nullptr, MHD_OPTION_NOTIFY_CONNECTION, &onConnection, this,
                               MHD_OPTION_NOTIFY_COMPLETED, &onRequestDone, this, MHD_OPTION_END);
    if (!daemon_) {
        error = "cannot listen on " + service_.options.host + ":" + std::to_string(service_.options.port);
        return false;
    }
    return true;
}

void Server::stop() {
    if (!daemon_) return;
    // No connection may stay parked: the work in hand finishes (each part
    // may hand on to another), its answers reach the disk, streams end.
    MHD_quiesce_daemon(daemon_);
    for (int round = 0; round < 3; ++round) {
        writer_.drain();
        requests_.drain();
        hashing_.drain();
        service_.mail.drain();
    }
    std::mutex mutex;
    std::condition_variable synced;
    bool done = false;
    service_.db.whenDurable(service_.db.committed(), [&] {
        std::lock_guard lock(mutex);
        done = true;
        synced.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        synced.wait(lock, [&] { return done; });
    }
    service_.streams.closeAll();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

MHD_Result Server::admit(const sockaddr* address, socklen_t) {
    // Counted from here: the socket's peer is what the connection counts
    // under until a request says otherwise.
    const std::string peer =
        vellane::service::callerAddress(addressText(address), "", service_.options.trustedProxy);
    return caps_.open(capKey(peer)) ? MHD_YES : MHD_NO;
}

void Server::connectionEvent(MHD_Connection* connection, void** context,
                             MHD_ConnectionNotificationCode code) {
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        *context = new ConnectionState{capKey(callerAddress(connection))};
    } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
        auto* state = static_cast<ConnectionState*>(*context);
        if (!state) return;
        caps_.closed(state->address);
        delete state;
        *context = nullptr;
    }
}

void Server::requestEnded(Exchange* exchange) {
    if (!exchange) return;
    if (exchange->account) caps_.leave(exchange->account);
    delete exchange;
}

// The headers are in: everything that can refuse the request without its
// body does so now, before a byte of the body is read.
MHD_Result Server::begin(MHD_Connection* connection, const char* url, const char* methodName, void** state) {
    Database::setThreadMode(Database::Mode::Read);
    const auto method = methodOf(methodName);
    if (!method) return queueReply(connection, Reply::error(status::bad, "unknown method"), true);
    auto* ex = new Exchange;
    *state = ex;
    if (const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length"))
        ex->declared = std::strtoull(length, nullptr, 10);
    else if (MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Transfer-Encoding"))
        ex->declared = SIZE_MAX;  // unknown: taken as large
    ex->request = readHeaders(connection, url, *method);
    ex->request.peer = callerAddress(connection);
    ex->limit = bodyLimitFor(url);

    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (auto* held = info ? static_cast<ConnectionState*>(info->socket_context) : nullptr) {
        const std::string key = capKey(ex->request.peer);
        const bool within = caps_.move(held->address, key);
        held->address = key;
        if (!within)
            return refuse(connection, *ex, status::tooMany, "too many connections from your address");
    }
    if (lengthsDisagree(connection))
        return queueReply(connection, Reply::error(status::bad, "two different lengths"), true);
    if (MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length") &&
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Transfer-Encoding"))
        return queueReply(connection, Reply::error(status::bad, "a length and chunks at once"), true);
    if (ex->declared != SIZE_MAX && ex->declared > ex->limit)
        return refuse(connection, *ex, status::tooLarge, "the request is too large");

    ex->match = findRoute(ex->request);
    std::optional<Reply> refused;
    try {
        refused = authorize(service_, ex->request, ex->match);
    } catch (const std::exception& e) {
        std::cerr << "request failed: " << e.what() << '\n';
        refused = Reply::error(status::failed, "the service could not complete the request");
    }
    if (refused) return refuse(connection, *ex, std::move(*refused));
    if (ex->request.caller) {
        if (!caps_.enter(ex->request.caller))
            return refuse(connection, *ex, status::tooMany, "too many requests of your account at once");
        ex->account = ex->request.caller;
    }
    return MHD_YES;
}

MHD_Result Server::handle(MHD_Connection* connection, const char* url, const char* methodName,
                          const char* uploadData, size_t* uploadSize, void** state) {
    auto* ex = static_cast<Exchange*>(*state);
    if (!ex) return begin(connection, url, methodName, state);
    if (ex->refusal) {
        if (*uploadSize == 0) return queueReply(connection, *ex->refusal, true);
        *uploadSize = 0;  // a refused short body is dropped as it comes
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        // Only a body sent without a length can grow past its limit here;
        // its connection ends without an answer.
        if (ex->request.body.size() + *uploadSize > ex->limit) return MHD_NO;
        ex->request.body.append(uploadData, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    if (ex->parked) return answer(connection, *ex);
    if (ex->match.route->handler == &handlers::openStream) {
        // A stream is taken in at once, on the loop (its catch-up is a short
        // read), so that no word sent after its request arrived can miss it.
        ex->ready = runSafely([&] { return handlers::openStream(service_, ex->request); });
        return answer(connection, *ex);
    }
    ex->parked = true;
    MHD_suspend_connection(connection);
    if (ex->request.method == Method::Get)
        startRead(ex, connection);
    else
        startWrite(ex, connection);
    return MHD_YES;
}

// One account's requests run one after another, in the order they arrived,
// as a caller's requests did when the service took them one at a time:
// a read sees every write sent before it, and an older read never answers
// after a newer one. Different accounts' requests run side by side.
void Server::admit(std::int64_t account, std::function<void()> start) {
    if (account) {
        std::lock_guard lock(orderMutex_);
        if (!busy_.insert(account).second) {
            queued_[account].push_back(std::move(start));
            return;
        }
    }
    start();
}

// The account's request has done its work in the database (a mail it
// sends may still be on its way): the next one may start.
void Server::release(std::int64_t account) {
    if (!account) return;
    std::function<void()> next;
    {
        std::lock_guard lock(orderMutex_);
        auto it = queued_.find(account);
        if (it == queued_.end()) {
            busy_.erase(account);
            return;
        }
        next = std::move(it->second.front());
        it->second.pop_front();
        if (it->second.empty()) queued_.erase(it);
    }
    next();
}

void Server::startRead(Exchange* ex, MHD_Connection* connection) {
    const std::int64_t account = ex->request.caller;
    admit(account, [this, ex, connection, account] {
        requests_.post([this, ex, connection, account] {
            Reply reply = run(ex);
            release(account);
            finish(ex, connection, std::move(reply));
        });
    });
}

// Small writes go to the batch writer, which gathers what arrives together;
// a large one runs on a worker.
void Server::startWrite(Exchange* ex, MHD_Connection* connection) {
    const std::int64_t account = ex->request.caller;
    const bool large = ex->request.body.size() > kSmallBodyLimit;
    if (large)
        return admit(account, [this, ex, connection, account] {
            requests_.post([this, ex, connection, account] {
                Reply reply = run(ex);
                release(account);
                finish(ex, connection, std::move(reply));
            });
        });
    admit(account, [this, ex, connection, account] {
        writer_.post([this, ex] { return run(ex); },
                     [this, ex, connection, account](Reply reply) {
                         release(account);
                         finish(ex, connection, std::move(reply));
                     });
    });
}

// Runs the handler. Reading routes run on a reading connection, beside the
// writers; one that turns out to write runs again as a writer.
Reply Server::run(Exchange* ex) {
    if (auto refused = checkBody(ex->request, ex->match)) return *refused;
    const Handler handler = ex->match.route->handler;
    Database::setThreadMode(ex->request.method == Method::Get ? Database::Mode::Read : Database::Mode::Write);
    try {
        try {
            return handler(service_, ex->request);
        } catch (const NeedsWriter&) {
            Database::setThreadMode(Database::Mode::Write);
            return handler(service_, ex->request);
        }
    } catch (const std::exception& e) {
        std::cerr << "request failed: " << e.what() << '\n';
        return Reply::error(status::failed, "the service could not complete the request");
    }
}

// Hands slow work on to its threads; a finished answer waits until what it
// did is on disk, then its words go out and its connection wakes.
void Server::finish(Exchange* ex, MHD_Connection* connection, Reply reply) {
    if (reply.deferred) {
        auto next = [this, ex, connection, job = std::move(reply.deferred)] {
            Database::setThreadMode(Database::Mode::Write);
            finish(ex, connection, runSafely(job));
        };
        if (reply.lane == Reply::Lane::Hashing)
            hashing_.post(std::move(next));
        else if (!service_.mail.run(std::move(next)))
            finish(ex, connection, Reply::error(status::gone, "too much mail is waiting; try later"));
        return;
    }
    service_.db.whenDurable(service_.db.committed(), [this, ex, connection, reply = std::move(reply)] {
        if (!reply.stream)
            for (const Word& w : reply.words) service_.streams.send(w.account, w.text);
        {
            std::lock_guard lock(ex->mutex);
            ex->ready = reply;
        }
        MHD_resume_connection(connection);
    });
}

MHD_Result Server::answer(MHD_Connection* connection, Exchange& ex) {
    Reply reply;
    {
        std::lock_guard lock(ex.mutex);
        reply = std::move(*ex.ready);
    }
    if (!reply.stream) return queueReply(connection, reply);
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

}  // namespace vellane::service
