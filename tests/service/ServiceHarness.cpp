/*
 * Runs the real service program as a child process on a loopback port with its own temporary data
 * directory, and speaks HTTP/1.1 to it over plain sockets. Starting returns only once the port
 * accepts a connection, so calls can follow at once. Single calls open a connection each and read
 * until the service closes it, while the stream reader keeps one open and gathers chunks as they
 * arrive. Both undo chunked bodies with the same helper. Stopping waits for the process to end
 * before its data directory is deleted.
 */
#include "ServiceHarness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace servicetest {

namespace {

// Gives a connected socket that the caller must close, or -1 when the bind or the connection
// fails. With an empty from the system picks the source address.
int connectTo(std::uint16_t port, const std::string& from = {}) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (!from.empty()) {
        // Every 127.x.y.z is this machine: a caller from elsewhere, as the service sees it.
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.c_str(), &source.sin_addr);
        // Binding before connecting fixes the source address; the port stays 0, so the system
        // picks one.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The socket is closed again before the number is returned, so the port is free but not reserved.
std::uint16_t freePort() {
    std::uint16_t port = 0;
    ::close(boundOnLoopback(port));
    return port;
}

void sendAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the other side into an error here; without it SIGPIPE would end the test
        // program.
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("send failed");
        done += static_cast<size_t>(n);
    }
}

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold, so the cast comes
    // first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits a chunked body into its chunks; gives false while it is incomplete.
bool takeChunk(std::string& buffer, std::string& chunk) {
    const size_t eol = buffer.find("\r\n");
    if (eol == std::string::npos) return false;
    const size_t size = std::stoul(buffer.substr(0, eol), nullptr, 16);
    // Needs the size line, the data and the line end after it: "5\r\nhello\r\n" has eol 1 and
    // takes 1 + 2 + 5 + 2 = 10 bytes. The size is hexadecimal. On false the buffer is untouched,
    // so a caller can append more and try again.
    if (buffer.size() < eol + 2 + size + 2) return false;
    chunk = buffer.substr(eol + 2, size);
    buffer.erase(0, eol + 2 + size + 2);
    return true;
}

}  // namespace

// Asks for port 0, so the system chooses one, and getsockname then tells which. The socket is
// bound but not listening, and the caller must close it.
int boundOnLoopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

QJsonValue Answer::json() const {
    // QJsonDocument takes only an array or an object at the top, so the brackets let a bare value
    // such as null be read too. An empty or unreadable body gives a null value.
    const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString("[" + body + "]"));
    return doc.array().isEmpty() ? QJsonValue() : doc.array().at(0);
}

QJsonObject Answer::first() const {
    const QJsonValue v = json();
    // For a list this is its first element; an empty list or a plain value gives an empty object.
    return v.isArray() ? v.toArray().at(0).toObject() : v.toObject();
}

std::string programPath() {
    if (const char* dir = std::getenv("VELLANE_BUILD_DIR")) return std::string(dir) + "/bin/vellane-service";
    // The test program lives in <build>/tests.
    char self[4096] = {0};
    // readlink writes no terminating zero, so the path is built from the length it returns. Two
    // cuts at the last slash then turn /b/tests/x into /b.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/bin/vellane-service";
}

std::string makeTempDir() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vellane-service-test-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir) throw std::runtime_error("mkdtemp failed");
    return dir;
}

ServiceProcess::ServiceProcess(std::vector<std::string> extraArgs)
    : extraArgs_(std::move(extraArgs)), dataDir_(makeTempDir()) {
    start();
}

ServiceProcess::~ServiceProcess() {
    // kill waits for the process to end, so nothing is still writing when the directory is
    // removed.
    kill(SIGTERM);
    std::string command = "rm -rf '" + dataDir_ + "'";
    (void)std::system(command.c_str());
}

void ServiceProcess::start() {
    // A free port may be taken by another test between the probe and the
    // service's listening; a first start then tries another one.
    const bool choosing = port_ == 0;
    for (int attempt = 0;; ++attempt) {
        if (choosing) port_ = freePort();
        if (launch()) return;
        // A port already chosen is tried once and kept, so a restarted service answers at the same
        // address; a new one gets up to five attempts.
        if (!choosing || attempt == 4) throw std::runtime_error("the service did not start");
    }
}

bool ServiceProcess::launch() {
    std::vector<std::string> args = {programPath(), "--data", dataDir_, "--port", std::to_string(port_)};
    args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test takes its service along
        // The pointers lead into the strings of args, which must not change before execv; the list
        // has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Up to 200 tries 20 ms apart give the service about four seconds; the first accepted
    // connection counts as ready.
    for (int i = 0; i < 200; ++i) {
        const int fd = connectTo(port_);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {  // it could not listen
            // waitpid has already reaped the child, so its number may be given to another process.
            // Forgetting it makes the kill below do nothing.
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(SIGKILL);
    return false;
}

void ServiceProcess::kill(int signal) {
    // Besides making a second call harmless, this keeps 0 and -1 from ::kill, which would signal a
    // whole group of processes. The wait below has no time limit.
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

Answer ServiceProcess::call(const Call& c) const {
    const int fd = connectTo(port_, c.from);
    if (fd < 0) throw std::runtime_error("cannot connect");
    // "Connection: close" is what lets the read loop below take the end of the connection as the
    // end of the answer.
    std::string request = c.method + " " + c.path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n";
    request += "Authorization: Bearer " + c.token + "\r\n";
    for (const auto& [k, v] : c.headers) request += k + ": " + v + "\r\n";
    if (c.method != "GET") request += "Content-Length: " + std::to_string(c.body.size()) + "\r\n";
    request += "\r\n" + c.body;
    sendAll(fd, request);
    std::string raw;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        raw.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    Answer a;
    const size_t headEnd = raw.find("\r\n\r\n");
    // An answer without a complete head comes back as a default Answer, not as an exception.
    if (headEnd == std::string::npos) return a;
    const std::string head = raw.substr(0, headEnd);
    // "HTTP/1.1 " is nine characters long, so the three digits start at index 9.
    a.status = std::stoi(head.substr(9, 3));
    size_t pos = head.find("\r\n");
    // pos stands on the line break before each header, which skips the status line. The head was
    // cut before its final break, so the last line finds no next one and ends the loop.
    while (pos != std::string::npos) {
        const size_t next = head.find("\r\n", pos + 2);
        const std::string line =
            head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
        const size_t colon = line.find(':');
        // Names are stored in lower case, so look them up that way. The value starts two
        // characters on, past the colon and one space; a repeated header keeps its last value.
        if (colon != std::string::npos) a.headers[lower(line.substr(0, colon))] = line.substr(colon + 2);
        pos = next;
    }
    std::string body = raw.substr(headEnd + 4);
    if (lower(a.headers["transfer-encoding"]) == "chunked") {
        // The chunk of size 0 marks the end. A body cut short keeps the chunks that came whole.
        std::string chunk;
        while (takeChunk(body, chunk) && !chunk.empty()) a.body += chunk;
    } else {
        a.body = body;
    }
    return a;
}

// An array or an object is sent as compact JSON; any other value, a string or number included,
// goes out as null.
Answer ServiceProcess::send(const std::string& method, const std::string& path, const QJsonValue& body,
                            const std::string& token) const {
    std::string text;
    if (body.isArray())
        text = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact).toStdString();
    else if (body.isObject())
        text = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact).toStdString();
    else
        text = "null";
    return call({method, path, text, token, {{"Content-Type", "application/json"}}});
}

StreamReader::StreamReader(std::uint16_t port, const std::string& accountId, const std::string& token)
    : fd_(connectTo(port)) {
    // Without a token the header is left out altogether, whereas ServiceProcess::call sends it
    // even when empty. The answer is not read here but by pump.
    const std::string auth = token.empty() ? "" : "Authorization: Bearer " + token + "\r\n";
    sendAll(fd_,
            "GET /stream/?accountName=" + accountId + " HTTP/1.1\r\nHost: localhost\r\n" + auth + "\r\n");
}

StreamReader::~StreamReader() {
    if (fd_ >= 0) ::close(fd_);
}

// Looks at every chunk since the start, one at a time, so a word heard earlier still counts but
// one split over two chunks is not found.
bool StreamReader::heard(const std::string& word) const {
    for (const auto& c : chunks_)
        if (c.find(word) != std::string::npos) return true;
    return false;
}

// Waits once and reads at most once, so it may return with no new chunk; a timeout or a closed
// connection passes silently.
void StreamReader::pump(std::chrono::milliseconds limit) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return;
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    buffer_.append(buffer, static_cast<size_t>(n));
    if (!headersDone_) {
        const size_t end = buffer_.find("\r\n\r\n");
        if (end == std::string::npos) return;
        if (const size_t space = buffer_.find(' '); space != std::string::npos && space < end)
            status_ = std::atoi(buffer_.c_str() + space + 1);
        // The head must go before any chunk is taken, as takeChunk expects a size line at the
        // front. Bytes after the head stay for it.
        buffer_.erase(0, end + 4);
        headersDone_ = true;
    }
    std::string chunk;
    while (takeChunk(buffer_, chunk)) chunks_.push_back(chunk);
}

bool StreamReader::waitFor(const std::string& word, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!heard(word)) {
        // The time left is worked out anew each round, so many small reads cannot stretch the wait
        // past the limit.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pump(left);
    }
    return true;
}

RawConnection::RawConnection(std::uint16_t port, const std::string& from) : fd_(connectTo(port, from)) {}

RawConnection::~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
}

// Gives false where sendAll throws, also when the connection was never made and fd_ is -1.
bool RawConnection::send(const std::string& text) {
    try {
        sendAll(fd_, text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Gives the status code, 0 when no full status line came in time, or -1 when the connection ended
// first or the line is too short. The text is kept, so asking again gives the same code.
int RawConnection::status(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (received_.find("\r\n") == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) return 0;
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return -1;
        received_.append(buffer, static_cast<size_t>(n));
    }
    return received_.size() >= 12 ? std::atoi(received_.substr(9, 3).c_str()) : -1;
}

// Only the head: length is merely declared, and the caller sends the body, whole, in parts or not
// at all.
std::string requestHead(const std::string& method, const std::string& path, const std::string& token,
                        size_t length) {
    return method + " " + path + " HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

User signUp(const ServiceProcess& service, const std::string& name, const std::string& passcode) {
    const Answer a = service.send("POST", "/api/accounts/" + name + "/create",
                                  QJsonObject{{"password", QString::fromStdString(passcode)},
                                              {"email", QString::fromStdString(name + "@example.org")}});
    // Throwing stops a test at the failed sign-up, with the service's answer in the message,
    // before it goes on with an empty token.
    if (a.status != 200) throw std::runtime_error("sign-up failed: " + a.body);
    const QJsonObject r = a.first();
    return {r.value("ID").toInteger(), name, r.value("auth_token").toString().toStdString()};
}

}  // namespace servicetest
