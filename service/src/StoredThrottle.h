#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "Database.h"

namespace vellane::service {

// How many attempts a key may make: `burst` at once, then one more every
// `interval`. An attempt that turns out right can be given back.
struct ThrottleRule {
    int burst;
    std::chrono::seconds interval;
};

// Attempt counts kept in the database, so that neither a restart nor a flood
// of other keys forgets them. A key whose allowance has grown full again is
// removed, which keeps the table as small as the attacks in progress.
class StoredThrottle {
public:
    StoredThrottle(Database& db, std::string kind, ThrottleRule rule)
        : db_(db), kind_(std::move(kind)), rule_(rule) {}

    // Counts one attempt; false when the key has none left (nothing is counted then).
    bool allow(const std::string& key, std::int64_t nowMs);
    // Gives back one attempt, as when it proved right.
    void giveBack(const std::string& key, std::int64_t nowMs);
    // Attempts left now, for the statement of the limits and for tests.
    double left(const std::string& key, std::int64_t nowMs);
    const ThrottleRule& rule() const { return rule_; }

private:
    double allowance(Database::Transaction& tx, const std::string& key, std::int64_t nowMs);
    void store(Database::Transaction& tx, const std::string& key, double allowance, std::int64_t nowMs);

    Database& db_;
    const std::string kind_;
    const ThrottleRule rule_;
};

}  // namespace vellane::service
