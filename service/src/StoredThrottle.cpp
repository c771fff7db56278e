/*
 * Holds attempts per kind and key as an allowance that refills with time, worked out from the
 * row's last update whenever it is needed, with no timer. Taking and giving back an attempt each
 * read the allowance, move it by one and write it within one transaction. A missing row means a
 * full allowance.
 */
#include "StoredThrottle.h"

#include <algorithm>
#include <cmath>

namespace vellane::service {

double StoredThrottle::allowance(Database::Transaction& tx, const std::string& key, std::int64_t nowMs) {
    auto s = tx.prepare("SELECT allowance, updated FROM throttle WHERE kind = ? AND key = ?");
    s.bind(1, kind_).bind(2, key);
    if (!s.step()) return rule_.burst;
    // Fractions count: with an interval of 150 minutes, 75 minutes add half an attempt.
    const double intervalMs = std::chrono::duration<double, std::milli>(rule_.interval).count();
    // A clock set back grows nothing.
    const double grown = std::max<std::int64_t>(0, nowMs - s.integer(1)) / intervalMs;
    return std::min<double>(rule_.burst, s.real(0) + grown);
}

void StoredThrottle::store(Database::Transaction& tx, const std::string& key, double allowance,
                           std::int64_t nowMs) {
    if (allowance >= rule_.burst) {
        tx.exec("DELETE FROM throttle WHERE kind = ? AND key = ?", kind_, key);
        return;
    }
    const double intervalMs = std::chrono::duration<double, std::milli>(rule_.interval).count();
    // When the row would be full if left alone: at 9 of 10 with a 150-minute interval, 150 minutes
    // from now. Rounding up keeps the sweep in allow from removing it early.
    const auto fullAt = nowMs + static_cast<std::int64_t>(std::ceil((rule_.burst - allowance) * intervalMs));
    tx.exec(
        "INSERT INTO throttle(kind, key, allowance, updated, full_at) VALUES(?, ?, ?, ?, ?) "
        "ON CONFLICT(kind, key) DO UPDATE SET allowance = excluded.allowance, updated = excluded.updated, "
        "full_at = excluded.full_at",
        kind_, key, allowance, nowMs, fullAt);
}

bool StoredThrottle::allow(const std::string& key, std::int64_t nowMs) {
    Database::Transaction tx(db_);
    const double now = allowance(tx, key, nowMs);
    // A refusal stores nothing, so repeated tries do not put off the next allowed one.
    if (now < 1) return false;
    store(tx, key, now - 1, nowMs);
    // Keys that have grown full again go, a few at a time.
    tx.exec(
        "DELETE FROM throttle WHERE rowid IN "
        "(SELECT rowid FROM throttle WHERE kind = ? AND full_at <= ? LIMIT 16)",
        kind_, nowMs);
    tx.commit();
    return true;
}

void StoredThrottle::giveBack(const std::string& key, std::int64_t nowMs) {
    Database::Transaction tx(db_);
    store(tx, key, std::min<double>(rule_.burst, allowance(tx, key, nowMs) + 1), nowMs);
    tx.commit();
}

double StoredThrottle::left(const std::string& key, std::int64_t nowMs) {
    Database::Transaction tx(db_);
    return allowance(tx, key, nowMs);
}

}  // namespace vellane::service
