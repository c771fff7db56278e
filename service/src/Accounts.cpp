/*
 * Finds, checks and removes accounts, and keeps the places each has signed in from. The database
 * work runs inside a transaction that the caller opens and commits. Lookups by id, name or address
 * share one column list and one row reader. The rules for a valid name matter to findAccount,
 * which tells from the text alone which of the three it was given. Removal also gathers the
 * accounts whose games are touched, so that the caller can send them word.
 */
#include "Accounts.h"

#include <algorithm>

namespace vellane::service {

namespace {

// Takes one row at most and reads it by position, so the numbers here must follow the order in
// kColumns: 0 is id, 7 is last_logon. No row gives nullopt.
std::optional<Account> readAccount(Statement& s) {
    if (!s.step()) return std::nullopt;
    Account a;
    a.id = s.integer(0);
    a.name = s.text(1);
    a.email = s.text(2);
    a.passHash = s.text(3);
    a.options = parseObject(s.text(4));
    a.locked = s.integer(5) != 0;
    a.created = s.integer(6);
    a.lastLogon = s.integer(7);
    return a;
}

constexpr const char* kColumns =
    "SELECT id, name, email, pass_hash, options, locked, created, last_logon FROM accounts ";

}  // namespace

std::optional<Account> accountById(Tx& tx, std::int64_t id) {
    auto s = tx.prepare(std::string(kColumns) + "WHERE id = ?");
    s.bind(1, id);
    return readAccount(s);
}

bool isAccountNumber(const std::string& key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<Account> findAccount(Tx& tx, const std::string& key) {
    if (key.empty()) return std::nullopt;
    if (isAccountNumber(key)) {
        // Eighteen digits always fit in 64 bits; nineteen may not, and std::stoll would throw.
        // Leading zeros do not count: "007" finds account 7.
        if (key.size() > 18) return std::nullopt;
        return accountById(tx, std::stoll(key));
    }
    // Names never hold "@", so a text with one is an address.
    const bool address = key.find('@') != std::string::npos;
    // Accounts may share an address, since createAccount checks only that the name is free; the
    // lowest id is then taken.
    auto s = tx.prepare(std::string(kColumns) +
                        (address ? "WHERE email = ? ORDER BY id LIMIT 1" : "WHERE name = ?"));
    s.bind(1, key);
    return readAccount(s);
}

bool validUserName(const std::string& name) {
    // Counted in characters, not bytes: a name in Cyrillic or Greek letters
    // takes two bytes a letter and must fit as well as a Latin one. A "/" is
    // fine, since a name always travels as one encoded path segment.
    const auto characters = std::count_if(
        name.begin(), name.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    if (name.empty() || characters > 40) return false;
    if (name.find_first_of("@\\\r\n\t") != std::string::npos) return false;
    if (name.front() == ' ' || name.back() == ' ') return false;
    // findAccount would read such a name as an id, so its owner could never be found by it.
    if (std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    // The cast matters where char is signed: the bytes of letters beyond ASCII would be negative
    // and pass for control characters.
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool validEmail(const std::string& address) {
    if (address.size() < 3 || address.size() > 254) return false;
    const size_t at = address.find('@');
    // Exactly one "@" with text on both sides: "a@b" is the shortest that passes, while "ab@"
    // fails because at + 1 equals the size.
    if (at == 0 || at == std::string::npos || at + 1 >= address.size() ||
        address.find('@', at + 1) != std::string::npos)
        return false;
    return std::none_of(address.begin(), address.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == ',' || c == '<' || c == '>';
    });
}

bool validPasscode(const std::string& code) {
    if (code.size() < 3 || code.size() > 12) return false;
    return std::all_of(code.begin(), code.end(), [](char c) { return c >= '1' && c <= '8'; });
}

// Members and hosts are read before their rows go. An account that hosts a game with 7 and 8 in
// it, and sits in a game of 7's, collects 7, 8, 7 and returns 7, 8.
std::vector<std::int64_t> deleteAccount(Tx& tx, std::int64_t account) {
    std::vector<std::int64_t> told;
    auto games = tx.prepare("SELECT id FROM games WHERE owner = ?");
    games.bind(1, account);
    std::vector<std::int64_t> hosted;
    while (games.step()) hosted.push_back(games.integer(0));
    for (std::int64_t g : hosted) {
        auto members = tx.prepare("SELECT account FROM game_members WHERE game = ? AND account IS NOT NULL");
        members.bind(1, g);
        while (members.step()) told.push_back(members.integer(0));
        tx.exec("DELETE FROM game_members WHERE game = ?", g);
        tx.exec("DELETE FROM game_rows WHERE game = ?", g);
        tx.exec("DELETE FROM chat WHERE game = ?", g);
        tx.exec("DELETE FROM games WHERE id = ?", g);
    }
    // In other hosts' games its placements go with it.
    auto joined =
        tx.prepare("SELECT g.owner FROM game_members m JOIN games g ON g.id = m.game WHERE m.account = ?");
    joined.bind(1, account);
    while (joined.step()) told.push_back(joined.integer(0));
    tx.exec("DELETE FROM game_rows WHERE owner = ? AND token = 1", account);
    tx.exec("DELETE FROM game_members WHERE account = ?", account);
    for (const char* sql :
         {"DELETE FROM records WHERE account = ?", "DELETE FROM table_times WHERE account = ?",
          "DELETE FROM map_rows WHERE account = ?", "DELETE FROM shares WHERE account = ?",
          "DELETE FROM auth_tokens WHERE account = ?", "DELETE FROM recovery WHERE account = ?",
          "DELETE FROM token_ids WHERE account = ?", "DELETE FROM sign_in_places WHERE account = ?",
          "DELETE FROM accounts WHERE id = ?"})
        tx.exec(sql, account);
    // std::unique drops only neighbouring equals, hence the sort.
    std::sort(told.begin(), told.end());
    told.erase(std::unique(told.begin(), told.end()), told.end());
    return told;
}

bool knownPlace(Tx& tx, std::int64_t account, const std::string& place) {
    return tx.integer("SELECT 1 FROM sign_in_places WHERE account = ? AND place = ?", account, place)
        .has_value();
}

void rememberPlace(Tx& tx, std::int64_t account, const std::string& place, std::int64_t now) {
    constexpr int kPlacesKept = 20;
    tx.exec(
        "INSERT INTO sign_in_places(account, place, seen) VALUES(?, ?, ?) "
        "ON CONFLICT(account, place) DO UPDATE SET seen = excluded.seen",
        account, place, now);
    // As long as now is the latest time, the row just written stays, and a 21st place pushes out
    // the one seen longest ago.
    tx.exec(
        "DELETE FROM sign_in_places WHERE account = ? AND place NOT IN "
        "(SELECT place FROM sign_in_places WHERE account = ? ORDER BY seen DESC LIMIT ?)",
        account, account, kPlacesKept);
}

}  // namespace vellane::service
