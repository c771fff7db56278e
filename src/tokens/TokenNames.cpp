/*
 * Finds the highest instance number of a design on the open board and uses it to decide how a
 * placed token's name is shown. The database is asked only for a token whose count is 1 and whose
 * design id is known.
 */
#include "tokens/TokenNames.h"

#include "storage/Text.h"

namespace vellane::tokens {

using storage::Db;
using storage::Value;

// The game id or the map id is used, never both, so placements on the other board do not count.
int highestInstance(storage::Database& db, const OpenBoard& board, std::int64_t tokenId) {
    const auto rows =
        board.inGame
            ? db.callDB(
                  Db::User, "gameData", "max(whichTile) [top]",
                  {"WHERE tokenId = ? AND gameId = ?",
                   {Value(static_cast<long long>(tokenId)), Value(static_cast<long long>(board.gameId))}})
            : db.callDB(
                  Db::User, "mapData", "max(whichTile) [top]",
                  {"WHERE tokenId = ? AND mapId = ?",
                   {Value(static_cast<long long>(tokenId)), Value(static_cast<long long>(board.mapId))}});
    return rows.empty() ? 0 : static_cast<int>(rows.front()["top"].toInt());
}

QString placedTokenName(storage::Database& db, const OpenBoard& board, const stage::Clip& token) {
    const TokenInfo* info = findTokenInfo(token);
    if (!info) return {};
    const QString name = storage::unDBizeText(info->tokenName);
    // Any other count serves as its own maximum: a count of 3 passes 3 and 3.
    if (info->tokenCount != 1 || !info->dbID)
        return normalizeTokenName(name, info->tokenCount, info->tokenCount);
    // A first instance needs the real maximum: with four placed, this passes 1 and 4.
    return normalizeTokenName(name, 1, highestInstance(db, board, *info->dbID));
}

}  // namespace vellane::tokens
