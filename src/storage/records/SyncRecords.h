#pragma once

// Records of the download sync: which tables changed, one table's rows, and
// the user's games.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace vellane::storage {

// lastSyncEntry: one table that the service reports, with its change time.
struct LastSyncEntry {
    QString tableName;
    std::int64_t lastModified = 0;

    // Nothing when the value is not such an entry.
    static std::optional<LastSyncEntry> fromJson(const QJsonValue& v);
};

// tableSyncReply: the keys that the service holds and the rows changed since
// the time asked for.
struct TableSyncReply {
    std::vector<QJsonValue> ids;
    std::vector<QJsonValue> results;  // row objects; an empty array stands for none

    // The reply is an object, or a list whose first element is one. Nothing
    // when it lacks either list: such an answer changes nothing.
    static std::optional<TableSyncReply> fromAnswer(const std::vector<QJsonValue>& answer);
};

// gameRecord: one game of the user, as the games request gives it.
struct GameRecord {
    std::int64_t id = 0;
    std::int64_t ownerId = 0;
    QString ownerName;
    QString gameName;    // stored form
    bool named = false;  // a record without a gameName is no game to show or count
    bool owner = false;  // the signed-in user hosts it
    bool pendingInvite = false;
    std::int64_t mapId = 0;
    QString description;
    std::int64_t mapPanX = 0;
    std::int64_t mapPanY = 0;
    std::int64_t lastZoom = 1;
    std::int64_t lastModified = 0;
    std::optional<std::int64_t> currentBackgroundColor;
    std::optional<std::int64_t> category;
    QString mapDescription;
    int fowType = 0;
    int fowRadius = 6;
    int allyView = 1;
    QStringList invitedPlayers;

    static std::optional<GameRecord> fromJson(const QJsonValue& v);
    QJsonObject toJson() const;
};

}  // namespace vellane::storage
