/*
 * Answers who belongs to a game and in which role, and stamps and announces the changes made to
 * it. The owner stands on the game's own row and the others in game_members, so questions of
 * membership look in both places. Everything runs in the transaction the caller passes in, and
 * nothing here commits it. A change takes its time from nextGameStamp, which tombstoneRow can
 * write into a removed row.
 */
#include "Games.h"

#include <algorithm>

#include "Credentials.h"

namespace vellane::service {

std::optional<Game> gameById(Tx& tx, std::int64_t id) {
    auto s = tx.prepare("SELECT id, owner, map, settings, lastModified FROM games WHERE id = ?");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return Game{s.integer(0), s.integer(1), s.integer(2), parseObject(s.text(3)), s.integer(4)};
}

Role roleIn(Tx& tx, const Game& game, std::int64_t account) {
    if (game.owner == account) return Role::Host;
    // One accepted row is enough if an account has several: rows of 0 and 1 give 1 and so Player,
    // a lone 0 gives Invitee.
    auto accepted =
        tx.integer("SELECT max(accepted) FROM game_members WHERE game = ? AND account = ?", game.id, account);
    if (!accepted) return Role::None;
    return *accepted ? Role::Player : Role::Invitee;
}

std::vector<std::int64_t> gameMembers(Tx& tx, const Game& game) {
    std::vector<std::int64_t> out{game.owner};
    auto s = tx.prepare(
        "SELECT DISTINCT account FROM game_members WHERE game = ? AND accepted = 1 AND account IS NOT NULL");
    s.bind(1, game.id);
    while (s.step()) out.push_back(s.integer(0));
    return out;
}

std::vector<std::int64_t> joinedGames(Tx& tx, std::int64_t account) {
    std::vector<std::int64_t> out;
    auto s = tx.prepare(
        "SELECT id FROM games WHERE owner = ?1 UNION SELECT game FROM game_members WHERE account = ?1 AND "
        "accepted = 1 "
        "ORDER BY 1");
    s.bind(1, account);
    while (s.step()) out.push_back(s.integer(0));
    return out;
}

std::int64_t nextGameStamp(Tx& tx, std::int64_t game) {
    const std::int64_t last = tx.integer("SELECT seq FROM games WHERE id = ?", game).value_or(0);
    // With a last stamp of 1000, a clock at 1002 gives 1005 and one at 2000 gives 2000, so a clock
    // set back cannot lower the stamps.
    const std::int64_t next = std::max(nowMs(), last + 5);
    tx.exec("UPDATE games SET seq = ? WHERE id = ?", next, game);
    return next;
}

void tombstoneRow(Tx& tx, std::int64_t game, std::int64_t map, std::int64_t id, std::int64_t owner,
                  std::int64_t stamp) {
    tx.exec(
        "UPDATE game_rows SET deleted = 1, updatedToDB = ?1, lastModified = ?1, "
        "body = json_set(body, '$.lastModified', ?1) "
        "WHERE game = ?2 AND map = ?3 AND id = ?4 AND owner = ?5",
        stamp, game, map, id, owner);
}

bool isMember(Tx& tx, const Game& game, std::int64_t account) {
    const Role role = roleIn(tx, game, account);
    return role == Role::Host || role == Role::Player;
}

void tellMembers(Tx& tx, const Game& game, std::int64_t except, const char* word, std::vector<Word>& words) {
    for (std::int64_t a : gameMembers(tx, game))
        if (a != except) words.push_back({a, word});
}

}  // namespace vellane::service
