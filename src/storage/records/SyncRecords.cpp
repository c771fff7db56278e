/*
 * Turns the service's sync answers into typed records, and a game back into JSON. Each reader
 * first checks the few parts it cannot do without and returns nothing if one is missing, so a
 * malformed answer stays distinct from an empty one. Past that check, GameRecord fields are read
 * leniently, with a default for what is absent.
 */
#include "storage/records/SyncRecords.h"

#include "storage/records/JsonFields.h"

#include <QtCore/QJsonArray>

namespace vellane::storage {

std::optional<LastSyncEntry> LastSyncEntry::fromJson(const QJsonValue& v) {
    const QJsonObject o = v.toObject();
    // The name must be real text, but the time may be a number or text holding one, such as
    // "1700".
    if (!v.isObject() || !o["tableName"].isString() || !json::optInt(o["lastModified"])) return std::nullopt;
    return LastSyncEntry{o["tableName"].toString(), json::toInt(o["lastModified"])};
}

std::optional<TableSyncReply> TableSyncReply::fromAnswer(const std::vector<QJsonValue>& answer) {
    if (answer.empty() || !answer.front().isObject()) return std::nullopt;
    const QJsonObject o = answer.front().toObject();
    // Both lists may be empty: that still yields a reply, unlike a missing list.
    if (!o["ids"].isArray() || !o["results"].isArray()) return std::nullopt;
    TableSyncReply reply;
    for (const auto& id : o["ids"].toArray()) reply.ids.push_back(id);
    // Elements are passed on unfiltered, so results of [[]] give one element, an empty array,
    // which the user of the reply has to recognise.
    for (const auto& row : o["results"].toArray()) reply.results.push_back(row);
    return reply;
}

std::optional<GameRecord> GameRecord::fromJson(const QJsonValue& v) {
    using namespace json;
    const QJsonObject o = v.toObject();
    if (!v.isObject() || !optInt(o["Id"])) return std::nullopt;
    GameRecord g;
    g.id = toInt(o["Id"]);
    g.ownerId = toInt(o["ownerId"]);
    g.ownerName = toText(o["ownerName"]);
    g.gameName = toText(o["gameName"]);
    // toText gives an empty string for a missing name and for an empty one; this flag tells them
    // apart, as "" counts as named.
    g.named = o.contains("gameName") && !o["gameName"].isNull();
    g.owner = toFlag(o["owner"]);
    g.pendingInvite = toFlag(o["pendingInvite"]);
    g.mapDescription = toText(o["mapDescription"]);
    g.fowType = static_cast<int>(toInt(o["fowType"]));
    // 6 applies only when the field is absent or unreadable; a sent 0 stays 0.
    g.fowRadius = static_cast<int>(toInt(o["fowRadius"], 6));
    g.allyView = static_cast<int>(toInt(o["allyView"], 1));
    for (const auto& name : o["invitedPlayers"].toArray()) g.invitedPlayers << toText(name);
    g.mapId = toInt(o["mapId"]);
    g.description = toText(o["Description"]);
    g.mapPanX = toInt(o["mapPanX"]);
    g.mapPanY = toInt(o["mapPanY"]);
    g.lastZoom = toInt(o["lastZoom"], 1);
    g.lastModified = toInt(o["lastModified"]);
    // Kept optional so that absent does not turn into 0; toJson writes null for it, which reads
    // back as absent.
    g.currentBackgroundColor = optInt(o["currentBackgroundColor"]);
    g.category = optInt(o["category"]);
    return g;
}

// Lookups in fromJson are case-sensitive, so "Id" and "Description" must keep their capitals here.
QJsonObject GameRecord::toJson() const {
    using namespace json;
    return {{"Id", num(id)},
            {"ownerId", num(ownerId)},
            {"ownerName", ownerName},
            {"gameName", gameName},
            {"mapId", num(mapId)},
            {"Description", description},
            {"mapPanX", num(mapPanX)},
            {"mapPanY", num(mapPanY)},
            {"lastZoom", num(lastZoom)},
            {"lastModified", num(lastModified)},
            {"currentBackgroundColor", fromOpt(currentBackgroundColor)},
            {"category", fromOpt(category)},
            {"owner", owner},
            {"pendingInvite", pendingInvite},
            {"mapDescription", mapDescription},
            {"fowType", fowType},
            {"fowRadius", fowRadius},
            {"allyView", allyView},
            {"invitedPlayers", QJsonArray::fromStringList(invitedPlayers)}};
}

}  // namespace vellane::storage
