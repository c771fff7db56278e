// The service under load: 1,000 open streams in 200 games, a move by each
// host one after another and all at once, the cost of fetching one change
// from a small and a large game, and how long a small request waits while a
// large swath is stored. Every account comes from a loopback address of its
// own, as players come from machines of their own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "Bench.h"
#include "Credentials.h"
#include "Database.h"

namespace {

using Clock = std::chrono::steady_clock;
using vellane::service::Database;

constexpr int kGames = 200;
constexpr int kPlayersPerGame = 4;  // with the host, 5 streams a game
// The two games used for the fetch figures take the numbers right after the ordinary ones, so
// seed() can tell them apart with g > kGames.
constexpr int kSmallGame = kGames + 1;
constexpr int kLargeGame = kGames + 2;

// Spreads accounts over the loopback range, 250 to a third octet. Account 999 gets third octet 3
// and last octet 250, and account 1000 gets 4 and 1, so the last octet stays between 1 and 250.
std::string addressOf(int account) {
    return "127.1." + std::to_string(account / 250) + "." + std::to_string(account % 250 + 1);
}

// Returns a connected socket that the caller must close, or -1. Account 0 leaves the source
// address to the kernel; a positive account binds its own address first, with port 0 so that the
// kernel still picks the source port.
int connectTo(std::uint16_t port, int account = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (account > 0) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, addressOf(account).c_str(), &from.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends one request and reads until the peer closes, which is why requestText() asks for
// Connection: close; on a connection kept open the loop would go on waiting. A failed connection
// gives an empty string.
std::string request(std::uint16_t port, const std::string& text, int account = 0) {
    const int fd = connectTo(port, account);
    if (fd < 0) return {};
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    std::string out;
    char buf[65536];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return out;
}

// The bearer token is "tok" plus the account number, the same text whose digest seed() stores.
// Each string in `extra` must end with its own CRLF, because the blank line that ends the headers
// follows it directly.
std::string requestText(const std::string& method, const std::string& path, int account,
                        const std::string& body = {}, const std::string& extra = {}) {
    return method + " " + path + " HTTP/1.1\r\nHost: b\r\nConnection: close\r\nAuthorization: Bearer tok" +
           std::to_string(account) + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
           "\r\n" + body;
}

std::string call(std::uint16_t port, const std::string& method, const std::string& path, int account,
                 const std::string& body = {}, const std::string& extra = {}) {
    return request(port, requestText(method, path, account, body, extra), account);
}

// The service as a child process. The port must be set before start(), and it is kept across
// stop(), so the same object can be started again on the same port.
struct Process {
    pid_t pid = -1;
    std::uint16_t port = 0;
    // Forks, then takes the first accepted connection as the sign that the service is up. The 200
    // tries with 20 ms between them allow about four seconds. When the program can't be executed,
    // the child leaves through _exit, so it never runs the parent's remaining code or exit
    // handlers.
    bool start(const std::string& program, const std::string& data) {
        pid = ::fork();
        if (pid == 0) {
            const std::string p = std::to_string(port);
            ::execl(program.c_str(), program.c_str(), "--data", data.c_str(), "--port", p.c_str(), nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 200; ++i) {
            if (const int fd = connectTo(port); fd >= 0) {
                ::close(fd);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Waits for the process to end, not just for the signal to be sent, so that the caller can go
    // on to use or delete the data folder. Resetting the pid makes a second call do nothing.
    void stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // The kernel gives VmRSS in kB, hence the division by 1024. The result is 0 when the process
    // has no such line.
    double rssMb() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
        return 0;
    }
};

// Binding to port 0 makes the kernel choose a port, which getsockname() then reads back. The
// socket is closed again so that the service itself can bind that number.
std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    ::close(fd);
    if (!bound) throw std::runtime_error("no free loopback port");
    return ntohs(a.sin_port);
}

std::string tileRow(int game, int id, std::int64_t stamp) {
    return "{\"gameId\":\"" + std::to_string(game) + "\",\"mapId\":1,\"id\":" + std::to_string(id) +
           ",\"XX\":1,\"YY\":2,\"tileName\":\"stone\",\"blob\":1,\"lastModified\":" + std::to_string(stamp) +
           "}";
}

// Accounts 1..N, tokens "tok<id>"; game g is hosted by account g with
// players after the hosts. The two extra games hold 1,000 and 100,000 rows.
void seed(const std::string& file) {
    Database db(file);
    Database::Transaction tx(db);
    // 200 games of five members make 1,000 accounts, and one more, number 1001, owns the two extra
    // games. run() refers to that last one as members + 1.
    const int accounts = kGames * (1 + kPlayersPerGame) + 1;
    for (int a = 1; a <= accounts; ++a) {
        tx.exec("INSERT INTO accounts(id, name, email, pass_hash, created) VALUES(?, ?, ?, 'x', 0)", a,
                "user" + std::to_string(a), "user" + std::to_string(a) + "@example.org");
        tx.exec("INSERT INTO auth_tokens(hash, account, issued, expires) VALUES(?, ?, 0, ?)",
                vellane::service::tokenDigest("tok" + std::to_string(a)), a, std::int64_t{1} << 60);
        tx.exec(
            "INSERT INTO records(account, tbl, key, body, lastModified, stored) VALUES(?, 'maps', '1', "
            "'{\"id\":1,\"mapName\":\"m\"}', 0, 0)",
            a);
    }
    for (int g = 1; g <= kGames + 2; ++g) {
        const int host = g <= kGames ? g : accounts;
        tx.exec(
            "INSERT INTO games(id, owner, map, settings, lastModified) VALUES(?, ?, 1, "
            "'{\"gameName\":\"g\"}', 0)",
            g, host);
        if (g > kGames) continue;
        for (int p = 0; p < kPlayersPerGame; ++p) {
            // Players are numbered after all the hosts, four in a row for each game: game 1 has
            // 201 to 204 and game 200 has 997 to 1000. burstP95Ms() and run() repeat this formula
            // and must change with it.
            const int player = kGames + (g - 1) * kPlayersPerGame + p + 1;
            tx.exec("INSERT INTO game_members(game, invitee, account, accepted) VALUES(?, ?, ?, 1)", g,
                    std::to_string(player), player);
        }
    }
    // Prepared once and reused for all 101,000 rows; each round resets the statement before
    // binding new values.
    auto rows = tx.prepare(
        "INSERT INTO game_rows(game, map, id, owner, body, lastModified, updatedToDB) VALUES(?, 1, ?, ?, ?, "
        "1, ?)");
    for (auto [game, count] : {std::pair{kSmallGame, 1000}, std::pair{kLargeGame, 100000}}) {
        for (int i = 1; i <= count; ++i) {
            rows.reset();
            rows.bindAll(game, i, accounts, tileRow(game, i, 1), std::int64_t{i} * 5);
            rows.run();
        }
        // Leaves seq equal to the highest updatedToDB just written, 5,000 for the small game and
        // 500,000 for the large one.
        tx.exec("UPDATE games SET seq = ? WHERE id = ?", static_cast<std::int64_t>(count) * 5, game);
    }
    tx.commit();
}

double medianFetchMs(std::uint16_t port, int game, int owner) {
    // One change, then fetch only it.
    const std::string answer = call(
        port, "GET", "/api/accounts/" + std::to_string(owner) + "/games/" + std::to_string(game) + "/tiles",
        owner, {}, "If-Modified-Since: 0\r\n");
    (void)answer;
    // Only the GET is timed, connection included; the PUT that makes the change is over before the
    // clock starts.
    std::vector<double> times;
    for (int i = 0; i < 60; ++i) {
        const std::int64_t before = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
        // Adding the round number keeps the stamps rising even when two rounds fall within one
        // millisecond. The fetch asks from before - 1, so this stamp is always later than the
        // limit it sends.
        call(port, "PUT", "/api/accounts/" + std::to_string(owner) + "/gameDataTest", owner,
             tileRow(game, 7, before + i));
        const auto t0 = Clock::now();
        call(port, "GET",
             "/api/accounts/" + std::to_string(owner) + "/games/" + std::to_string(game) + "/tiles", owner,
             {}, "If-Modified-Since: " + std::to_string(before - 1) + "\r\n");
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    // With 60 sorted times this is element 30, the upper of the two middle ones.
    return times[times.size() / 2];
}

// Every host moves at once: the time until each player's stream hears it.
double burstP95Ms(std::uint16_t port, const std::vector<std::atomic<std::int64_t>>& heard) {
    // Both lists are indexed by game number, so entry 0 stays unused and its -1 is skipped when
    // the sockets are closed.
    std::vector<int> hosts(kGames + 1, -1);
    std::vector<std::string> moves(kGames + 1);
    for (int g = 1; g <= kGames; ++g) {
        // Connections and request texts are prepared before the clock starts, so that the loop of
        // sends is as close to simultaneous as one thread can make it.
        hosts[static_cast<size_t>(g)] = connectTo(port, g);
        moves[static_cast<size_t>(g)] = requestText(
            "PUT", "/api/accounts/" + std::to_string(g) + "/gameDataTest", g, tileRow(g, 2, 5000 + g));
    }
    const std::int64_t t0 = Clock::now().time_since_epoch().count();
    for (int g = 1; g <= kGames; ++g) {
        const std::string& text = moves[static_cast<size_t>(g)];
        ::send(hosts[static_cast<size_t>(g)], text.data(), text.size(), MSG_NOSIGNAL);
    }
    std::vector<double> latencies;
    // One deadline serves all the players together. Waiting for them in turn doesn't distort the
    // figures, because the reader thread in run() notes each arrival time by itself.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    for (int g = 1; g <= kGames; ++g) {
        for (int p = 0; p < kPlayersPerGame; ++p) {
            const size_t player = static_cast<size_t>(kGames + (g - 1) * kPlayersPerGame + p + 1);
            while (heard[player] < t0 && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            // A time before t0 belongs to an earlier move, so that player counts as 5,000 ms. The
            // others are differences of steady clock ticks, divided by 1e6 to turn nanoseconds
            // into milliseconds.
            latencies.push_back(heard[player] < t0 ? 5000.0 : (heard[player] - t0) / 1e6);
        }
    }
    for (int fd : hosts)
        if (fd >= 0) ::close(fd);
    std::sort(latencies.begin(), latencies.end());
    return latencies[latencies.size() * 95 / 100];
}

// The longest that a small write of another player waits while a swath of
// 31,000 rows is stored.
double swathBlockMs(std::uint16_t port, int builder) {
    std::string rows = "[";
    for (int i = 1; i <= 31000; ++i) {
        if (i > 1) rows += ',';
        // Lays the rows out 180 to a line: row 181 lands on XX 1, YY 1.
        rows += "{\"id\":" + std::to_string(i) + ",\"mapId\":1,\"XX\":" + std::to_string(i % 180) +
                ",\"YY\":" + std::to_string(i / 180) +
                ",\"tileName\":\"stone\",\"blob\":1,\"lastModified\":9}";
    }
    rows += "]";
    std::atomic<bool> stored{false};
    std::thread swath([&] {
        call(port, "PUT", "/api/accounts/" + std::to_string(builder) + "/mapSwath/1", builder, rows);
        stored = true;
    });
    double longest = 0;
    // Small writes by account 1 follow one another without a pause until the swath's thread has
    // its answer, so some write is nearly always waiting while the rows are stored.
    for (int tile = 1; !stored; ++tile) {
        const auto t0 = Clock::now();
        call(port, "POST", "/api/accounts/1/favTiles", 1, "{\"tileId\":" + std::to_string(tile % 50) + "}");
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    swath.join();
    return longest;
}

int run(const bench::Report& report) {
    const std::string program = QCoreApplication::applicationDirPath().toStdString() + "/vellane-service";
    // mkdtemp() replaces the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/vellane-bench-service-XXXXXX";
    const std::string data = ::mkdtemp(pattern);
    Process service;
    service.port = freePort();
    if (!service.start(program, data)) return 1;
    service.stop();  // the schema is made; fill it directly
    seed(data + "/vellane.db");
    if (!service.start(program, data)) return 1;

    // One stream per member of every game.
    const int members = kGames * (1 + kPlayersPerGame);
    std::vector<int> fds(static_cast<size_t>(members) + 1, -1);
    // Arrival times indexed by account, written by the reader thread and read by this one. The
    // vector gets its full size at once because atomics can't be moved, and every entry starts at
    // 0, earlier than any t0.
    std::vector<std::atomic<std::int64_t>> heard(static_cast<size_t>(members) + 1);
    for (int a = 1; a <= members; ++a) {
        fds[static_cast<size_t>(a)] = connectTo(service.port, a);
        // No Connection: close here, unlike requestText(), since the stream has to stay open for
        // the whole run.
        const std::string get = "GET /stream/?accountName=" + std::to_string(a) +
                                " HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer tok" + std::to_string(a) +
                                "\r\n\r\n";
        ::send(fds[static_cast<size_t>(a)], get.data(), get.size(), MSG_NOSIGNAL);
    }
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        std::vector<pollfd> polls;
        for (int a = 1; a <= members; ++a) polls.push_back({fds[static_cast<size_t>(a)], POLLIN, 0});
        char buf[4096];
        while (!stop) {
            // The 50 ms limit lets the thread look at `stop` even when no stream has anything to
            // say.
            if (::poll(polls.data(), polls.size(), 50) <= 0) continue;
            for (size_t i = 0; i < polls.size(); ++i) {
                if (!(polls[i].revents & POLLIN)) continue;
                const ssize_t n = ::recv(polls[i].fd, buf, sizeof buf, 0);
                if (n > 0 &&
                    std::string_view(buf, static_cast<size_t>(n)).find("gameData") != std::string_view::npos)
                    heard[i + 1] = Clock::now().time_since_epoch().count();
            }
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));  // past the catch-up words

    std::vector<double> latencies;
    for (int g = 1; g <= kGames; ++g) {
        // Taken before the PUT is sent, so the latency covers the host's whole request as well as
        // the way to the player's stream.
        const std::int64_t t0 = Clock::now().time_since_epoch().count();
        call(service.port, "PUT", "/api/accounts/" + std::to_string(g) + "/gameDataTest", g,
             tileRow(g, 1, 1000 + g));
        for (int p = 0; p < kPlayersPerGame; ++p) {
            const size_t player = static_cast<size_t>(kGames + (g - 1) * kPlayersPerGame + p + 1);
            const auto deadline = Clock::now() + std::chrono::seconds(2);
            while (heard[player] < t0 && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            // A player who heard nothing within two seconds is counted as 2,000 ms, so that a lost
            // word raises the percentile instead of dropping out of it.
            latencies.push_back(heard[player] < t0 ? 2000.0 : (heard[player] - t0) / 1e6);
        }
    }
    std::sort(latencies.begin(), latencies.end());
    report.put("word_p95_ms", latencies[latencies.size() * 95 / 100]);
    report.put("streams", static_cast<double>(members));
    report.put("rss_mb", service.rssMb());
    // Needs the reader thread still running, since that thread fills `heard`.
    report.put("burst_p95_ms", burstP95Ms(service.port, heard));
    report.put("swath_block_ms", swathBlockMs(service.port, members + 1));

    const double small = medianFetchMs(service.port, kSmallGame, members + 1);
    const double large = medianFetchMs(service.port, kLargeGame, members + 1);
    report.put("fetch_small_ms", small);
    report.put("fetch_large_ms", large);
    // A value near 1 means that fetching one change costs the same in a game of 100,000 rows as in
    // one of 1,000. The lower bound avoids dividing by zero.
    report.put("growth", large / std::max(small, 0.001));

    // The reader must be joined before the sockets it polls are closed, and the service stopped
    // before its folder is removed.
    stop = true;
    reader.join();
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    service.stop();
    std::filesystem::remove_all(data);
    return 0;
}

// Constructed before main() runs, which is how the runner comes to know this benchmark.
const bench::Register registration("service", "word latency over 1,000 streams, memory, and fetch growth",
                                   run);

}  // namespace
