#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Http.h"
#include "Store.h"

namespace vellane::service {

enum class Role { None, Invitee, Player, Host };

struct Game {
    std::int64_t id = 0;
    std::int64_t owner = 0;
    std::int64_t map = 0;
    QJsonObject settings;
    std::int64_t lastModified = 0;
};

std::optional<Game> gameById(Tx& tx, std::int64_t id);
Role roleIn(Tx& tx, const Game& game, std::int64_t account);
// The host and the players who accepted.
std::vector<std::int64_t> gameMembers(Tx& tx, const Game& game);
// The ids of the games an account hosts or has joined.
std::vector<std::int64_t> joinedGames(Tx& tx, std::int64_t account);

// Strictly rising within a game, 5 ms at least, because clients take a row
// only when it is that much newer than theirs.
std::int64_t nextGameStamp(Tx& tx, std::int64_t game);

// Marks a row deleted and keeps its stored fields, so that its owner and
// place survive junk in the deletion. Its time becomes the service's stamp
// of the removal: the service, not a device's clock, orders a game's changes.
void tombstoneRow(Tx& tx, std::int64_t game, std::int64_t map, std::int64_t id, std::int64_t owner,
                  std::int64_t stamp);

// The host or a player who accepted.
bool isMember(Tx& tx, const Game& game, std::int64_t account);

// The words for the other members after a change of the game's rows.
void tellMembers(Tx& tx, const Game& game, std::int64_t except, const char* word, std::vector<Word>& words);

}  // namespace vellane::service
