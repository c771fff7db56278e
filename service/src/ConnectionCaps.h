#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace vellane::service {

// How many connections one caller may hold, so that no stranger fills the
// service's connections: per address (several players behind one router
// included) and, among requests being served, per signed-in account.
struct CapLimits {
    size_t perAddress = 256;
    size_t perAccount = 64;
};

class ConnectionCaps {
public:
    explicit ConnectionCaps(CapLimits limits = {}) : limits_(limits) {}

    // Counts a connection about to be taken; false, and not counted, when
    // its address holds its share already.
    bool open(const std::string& address);
    void closed(const std::string& address);
    // The connection turned out to speak for another address; false when
    // that address holds too many now.
    bool move(const std::string& from, const std::string& to);

    bool enter(std::int64_t account);  // false, and not counted, beyond the cap
    void leave(std::int64_t account);

private:
    const CapLimits limits_;
    mutable std::mutex mutex_;
    std::map<std::string, size_t> addresses_;
    std::map<std::int64_t, size_t> accounts_;
};

}  // namespace vellane::service
