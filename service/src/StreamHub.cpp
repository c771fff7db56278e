/*
 * Delivers short words to the open streams of an account. The hub picks its targets under its own
 * lock, then pushes to them after releasing it; each client queues the word and resumes its
 * connection, whose reader takes the words out one by one and suspends again when none are left. A
 * ticker thread feeds heartbeats through the same push. Shared pointers keep a client alive while
 * a sender still holds it, even if it has just left the hub.
 */
#include "StreamHub.h"

#include <algorithm>
#include <cstring>

namespace vellane::service {

StreamClient::StreamClient(std::int64_t account, MHD_Connection* connection)
    : lastBeat(std::chrono::steady_clock::now()),
      account_(account),
      opened_(lastBeat),
      connection_(connection) {}

// The caller must hold mutex_. Clearing the flag here means each suspension is resumed once,
// however many words follow.
void StreamClient::wakeLocked() {
    if (suspended_ && connection_) {
        suspended_ = false;
        MHD_resume_connection(connection_);
    }
}

void StreamClient::push(const std::string& word) {
    std::lock_guard lock(mutex_);
    if (closed_ || !connection_) return;
    // A word already waiting is not queued again, so a slow client holds at most one "Sync". With
    // 64 words waiting, a new one is dropped.
    if (pending_.size() < 64 && std::find(pending_.begin(), pending_.end(), word) == pending_.end())
        pending_.push_back(word);
    wakeLocked();
}

void StreamClient::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    wakeLocked();
}

// Once this returns the connection is not touched again: push leaves early, wakeLocked finds no
// connection, and read ends the stream before it reaches the suspend.
void StreamClient::detach() {
    std::lock_guard lock(mutex_);
    connection_ = nullptr;
    closed_ = true;
}

ssize_t StreamClient::read(char* buffer, size_t max) {
    std::lock_guard lock(mutex_);
    if (!pending_.empty()) {
        // Each word goes out as a chunk of its own, never cut.
        const std::string word = pending_.front();
        if (word.size() > max) return 0;
        pending_.pop_front();
        std::memcpy(buffer, word.data(), word.size());
        return static_cast<ssize_t>(word.size());
    }
    // Checked only once the queue is empty, so words queued before the close still go out.
    if (closed_) return MHD_CONTENT_READER_END_OF_STREAM;
    // Suspending under the lock that covered the empty check keeps a push from slipping in between
    // and leaving its word with nobody to wake the reader.
    suspended_ = true;
    MHD_suspend_connection(connection_);
    return 0;
}

// The ticker is the last member declared, so its thread starts when everything it uses has been
// built.
StreamHub::StreamHub(StreamLimits limits) : limits_(limits), ticker_([this] { heartbeat(); }) {}

StreamHub::~StreamHub() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    ticker_.join();
}

std::shared_ptr<StreamClient> StreamHub::open(std::int64_t account, MHD_Connection* connection) {
    auto client = std::make_shared<StreamClient>(account, connection);
    std::shared_ptr<StreamClient> oldest;
    {
        std::lock_guard lock(mutex_);
        // The total is checked first, so a full hub refuses even an account that would have given
        // up its oldest stream.
        if (clients_.size() >= limits_.total) return nullptr;
        const auto [first, last] = clients_.equal_range(account);
        // A multimap keeps equal keys in order of insertion, so the first is the oldest. With a
        // cap of 8, a ninth stream ends the first.
        if (static_cast<size_t>(std::distance(first, last)) >= limits_.perAccount) {
            oldest = first->second;
            clients_.erase(first);
        }
        clients_.emplace(account, client);
    }
    if (oldest) oldest->close();
    return client;
}

// Matches by pointer, and finds nothing if open or closeAll has already dropped the client.
void StreamHub::remove(const StreamClient* client) {
    std::lock_guard lock(mutex_);
    const auto [first, last] = clients_.equal_range(client->account());
    for (auto it = first; it != last; ++it) {
        if (it->second.get() == client) {
            clients_.erase(it);
            return;
        }
    }
}

void StreamHub::send(std::int64_t account, const std::string& word) {
    std::vector<std::shared_ptr<StreamClient>> targets;
    {
        std::lock_guard lock(mutex_);
        const auto [first, last] = clients_.equal_range(account);
        for (auto it = first; it != last; ++it) targets.push_back(it->second);
    }
    for (auto& client : targets) client->push(word);
}

void StreamHub::closeAll() {
    std::vector<std::shared_ptr<StreamClient>> all;
    {
        std::lock_guard lock(mutex_);
        for (auto& [account, client] : clients_) all.push_back(client);
        clients_.clear();
    }
    for (auto& client : all) client->close();
}

size_t StreamHub::count() const {
    std::lock_guard lock(mutex_);
    return clients_.size();
}

void StreamHub::heartbeat() {
    // "Sync" every second while a stream is young, so that the client sees a
    // live channel; then sparsely, enough to keep proxies and the connection
    // timer from closing it.
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, limits_.fastHeartbeat);
        if (stopping_) break;
        const auto now = std::chrono::steady_clock::now();
        std::vector<std::shared_ptr<StreamClient>> due;
        for (auto& [account, client] : clients_) {
            const auto gap =
                now - client->opened() <= limits_.fastPeriod ? limits_.fastHeartbeat : limits_.slowHeartbeat;
            // The 50 ms of slack keep a slightly early tick from losing a beat: 980 ms after the
            // last one, a one-second gap counts as due.
            if (now - client->lastBeat >= gap - std::chrono::milliseconds(50)) {
                client->lastBeat = now;
                due.push_back(client);
            }
        }
        // Streams can open, close and receive words during the pushes, since the hub's lock is
        // free then.
        lock.unlock();
        for (auto& client : due) client->push("Sync");
        lock.lock();
    }
}

}  // namespace vellane::service
