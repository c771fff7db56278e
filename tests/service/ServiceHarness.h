#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <map>
#include <string>
#include <vector>

// Runs the real service program on a free port with its own data folder, and
// speaks plain HTTP/1.1 to it.
namespace servicetest {

struct Answer {
    int status = 0;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;

    QJsonValue json() const;
    QJsonObject first() const;  // the object, or the first element of an array
};

struct Call {
    std::string method = "GET";
    std::string path;
    std::string body;
    std::string token;
    std::map<std::string, std::string> headers;
    std::string from;  // the loopback address to call from (127.0.0.2, ...); empty: 127.0.0.1
};

class ServiceProcess {
public:
    explicit ServiceProcess(std::vector<std::string> extraArgs = {});
    ~ServiceProcess();

    void start();
    void kill(int signal);  // and wait for the end
    std::uint16_t port() const { return port_; }
    const std::string& dataDir() const { return dataDir_; }

    Answer call(const Call& call) const;
    Answer get(const std::string& path, const std::string& token = {}) const {
        return call({"GET", path, {}, token});
    }
    Answer send(const std::string& method, const std::string& path, const QJsonValue& body,
                const std::string& token = {}) const;

private:
    bool launch();  // whether it listens

    std::vector<std::string> extraArgs_;
    std::string dataDir_;
    std::uint16_t port_ = 0;
    int pid_ = -1;
};

// An open stream: collects the chunks that arrive.
class StreamReader {
public:
    // Opens the account's stream with its bearer token (none: without one).
    StreamReader(std::uint16_t port, const std::string& accountId, const std::string& token = {});
    ~StreamReader();
    // Reads until `word` arrived in a chunk or the time is over.
    bool waitFor(const std::string& word, std::chrono::milliseconds limit);
    const std::vector<std::string>& chunks() const { return chunks_; }
    bool heard(const std::string& word) const;
    // The status of the answer, once its head has been read (0 before).
    int status() {
        if (!headersDone_) pump(std::chrono::milliseconds(2000));
        return status_;
    }

private:
    void pump(std::chrono::milliseconds limit);
    int fd_ = -1;
    std::string buffer_;
    bool headersDone_ = false;
    int status_ = 0;
    std::vector<std::string> chunks_;
};

// A raw connection, for requests that the caller sends in pieces or never
// finishes. `from` is the loopback address it comes from.
class RawConnection {
public:
    RawConnection(std::uint16_t port, const std::string& from = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& text);
    // The status of the answer that arrives within the limit; 0 for none, -1
    // when the service closed the connection without one.
    int status(std::chrono::milliseconds limit);

private:
    int fd_ = -1;
    std::string received_;
};

// The head of a request with a bearer token and a declared body length.
std::string requestHead(const std::string& method, const std::string& path, const std::string& token,
                        size_t length);

std::string programPath();
std::string makeTempDir();
// A socket bound to a free port of the loopback address, which it gives.
int boundOnLoopback(std::uint16_t& port);

// A signed-up account for tests.
struct User {
    std::int64_t id = 0;
    std::string name;
    std::string token;
    std::string path(const std::string& rest = {}) const {
        return "/api/accounts/" + std::to_string(id) + (rest.empty() ? "" : "/" + rest);
    }
};
User signUp(const ServiceProcess& service, const std::string& name, const std::string& passcode = "1234");

}  // namespace servicetest
