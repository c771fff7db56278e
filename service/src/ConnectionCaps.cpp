/*
 * Counts connections per address and requests per account under one mutex. Each successful open
 * needs one closed and each successful enter one leave, or the share stays taken.
 */
#include "ConnectionCaps.h"

namespace vellane::service {

namespace {

template <typename Key>
void drop(std::map<Key, size_t>& counts, const Key& key) {
    auto it = counts.find(key);
    if (it == counts.end()) return;
    // An entry is erased at zero, so past callers do not fill the map.
    if (--it->second == 0) counts.erase(it);
}

}  // namespace

bool ConnectionCaps::open(const std::string& address) {
    std::lock_guard lock(mutex_);
    size_t& count = addresses_[address];
    if (count >= limits_.perAddress) return false;
    ++count;
    return true;
}

void ConnectionCaps::closed(const std::string& address) {
    std::lock_guard lock(mutex_);
    drop(addresses_, address);
}

bool ConnectionCaps::move(const std::string& from, const std::string& to) {
    std::lock_guard lock(mutex_);
    if (from != to) {
        drop(addresses_, from);
        // The count moves even when the result is false, so the connection must be closed under
        // `to` in either case.
        ++addresses_[to];
    }
    return addresses_[to] <= limits_.perAddress;
}

bool ConnectionCaps::enter(std::int64_t account) {
    std::lock_guard lock(mutex_);
    size_t& count = accounts_[account];
    if (count >= limits_.perAccount) return false;
    ++count;
    return true;
}

void ConnectionCaps::leave(std::int64_t account) {
    std::lock_guard lock(mutex_);
    drop(accounts_, account);
}

}  // namespace vellane::service
