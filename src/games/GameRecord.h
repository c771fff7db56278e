#pragma once

// A game as the service lists it, and its local row in table games.

#include "storage/Database.h"
#include "storage/records/SyncRecords.h"

#include <QJsonObject>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace vellane::games {

using storage::GameRecord;

// The records of an answer of GET games: none when the answer is not a list
// of records (an error body, text that is not JSON), so that callers never
// mistake a failure for a list of no games.
std::optional<std::vector<GameRecord>> gameListFrom(int status, const QByteArray& body);

// The twelve columns of the local row.
struct LocalGameRow {
    std::int64_t id = 0;
    std::int64_t ownerId = 0;
    QString ownerName;
    QString gameName;
    std::int64_t currentMap = 0;
    QString gameDescription;
    std::int64_t mapPanX = 0;
    std::int64_t mapPanY = 0;
    std::int64_t lastZoom = 1;
    std::int64_t lastModified = 0;
    std::int64_t currentBackgroundColor = 1;
    std::int64_t currentMapCategory = 0;

    static LocalGameRow fromRecord(const GameRecord& r, std::int64_t lastModified);
    static std::optional<LocalGameRow> read(storage::Database& db, std::int64_t gameId);
};

// Replaces every local row of the game with this one (the table has no key).
void writeLocalGame(storage::Database& db, std::int64_t now, const LocalGameRow& row);

// The game record refresh: a record newer than the local row replaces it and
// wipes the game's local rows, which the next full download brings back.
// Gives true when it wrote.
bool refreshGameRecord(storage::Database& db, std::int64_t now, const GameRecord& record);

// Deletes the local games, and their rows, that the list no longer holds.
void dropUnlistedGames(storage::Database& db, std::int64_t now, const std::vector<GameRecord>& listed);

}  // namespace vellane::games
