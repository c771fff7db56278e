/*
 * Reduces a client's JSON row to a fixed set of columns with checked kinds, and tells token rows
 * from others by their blob value. For example, {id: 5, tType: null, foo: 1} becomes {id: 5,
 * tType: null, shiftX: 0, shiftY: 0}.
 */
#include "Rows.h"

#include "Store.h"

namespace vellane::service {

namespace {

// A column in neither list is dropped by cleanRow without an error; gameId is left out because it
// depends on withGame.
constexpr const char* kNumberColumns[] = {"id",     "mapId",       "XX",          "YY",      "zOrder",
                                          "blob",   "rotationInt", "whichTile",   "tokenId", "tokenOwner",
                                          "shiftX", "shiftY",      "lastModified"};
constexpr const char* kTextColumns[] = {"tileName", "tType", "mapObjectType"};

}  // namespace

std::optional<QJsonObject> cleanRow(const QJsonObject& raw, bool withGame) {
    if (!isInteger(raw.value("id"))) return std::nullopt;
    QJsonObject row;
    for (const char* c : kNumberColumns) {
        const QJsonValue v = raw.value(c);
        if (v.isUndefined() || v.isNull()) continue;
        // One bad number refuses the whole row, not just its column.
        if (!isInteger(v) && !(v.isDouble() && inRange(v))) return std::nullopt;
        row[c] = isInteger(v) ? QJsonValue(static_cast<qint64>(integer(v))) : v;
    }
    for (const char* c : kTextColumns) {
        const QJsonValue v = raw.value(c);
        if (v.isUndefined()) continue;
        // `tType` and the other names are text, whatever the sender made of them.
        row[c] = v.isNull() ? QJsonValue() : QJsonValue(qs(str(v)));
    }
    // Unlike the columns above, a gameId of the wrong kind is left out and the row still passes.
    if (withGame && isInteger(raw.value("gameId")))
        row["gameId"] = static_cast<qint64>(integer(raw.value("gameId")));
    // A null shift was skipped above, so it becomes 0 as well.
    if (!row.contains("shiftX")) row["shiftX"] = 0;
    if (!row.contains("shiftY")) row["shiftY"] = 0;
    return row;
}

bool isTokenRow(const QJsonObject& row) {
    return integer(row.value("blob")) == kTokenBlob;
}

}  // namespace vellane::service
