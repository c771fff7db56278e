#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace vellane::service {

// Passcodes are short, so the hash is slow (Argon2id) and runs on a worker.
std::string hashSecret(const std::string& secret);
bool verifySecret(const std::string& hash, const std::string& secret);

// Bearer tokens: random, handed out once, kept only as a digest.
std::string newToken();
std::string tokenDigest(const std::string& token);

std::string randomCode(int length, const std::string& alphabet);
// A passcode for the swipe pad: 3 to 8 distinct runes "1" to "8".
std::string randomPasscode(int length = 6);

std::int64_t nowMs();

// Counts attempts per key within a window; beyond the limit the key waits
// until the window has passed.
class Throttle {
public:
    Throttle(int limit, std::chrono::seconds window) : limit_(limit), window_(window) {}
    bool allow(const std::string& key);  // counts one attempt
    void clear(const std::string& key);

private:
    struct Entry {
        int count = 0;
        std::chrono::steady_clock::time_point start;
    };
    const int limit_;
    const std::chrono::seconds window_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace vellane::service
