/*
 * Carries a map between its database row, the service's JSON and the value list used for storing.
 * Both readers pass the background through background(), so the two sources end with the same rule
 * for 0. columns() and values() form a pair matched by position: a field added to one must go at
 * the same place in the other.
 */
#include "storage/records/MapRecord.h"

#include "storage/records/JsonFields.h"

namespace vellane::storage {

using sqlite::Value;

namespace {
std::int64_t background(std::int64_t stored) {
    return stored == 0 ? 1 : stored;
}

// The service writes some keys with a capital; names compare without case.
QJsonValue key(const QJsonObject& o, const QString& name) {
    // Objects iterate in key order and capitals sort first, so if both "MapName" and "mapName" are
    // present, "MapName" wins.
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
    // A missing key gives a null value, which toInt turns into its fallback and toText into an
    // empty string.
    return {};
}
}  // namespace

MapRecord MapRecord::fromRow(const sqlite::Row& r) {
    return {.id = r["id"].toInt(),
            .mapName = r["mapName"].toText(),
            .tableName = r["tableName"].toText(),
            .category = r["category"].toInt(),
            .mapDescription = r["mapDescription"].toText(),
            .mapPanX = r["mapPanX"].toInt(),
            .mapPanY = r["mapPanY"].toInt(),
            .lastZoom = r["lastZoom"].isNull() ? 1 : r["lastZoom"].toInt(),
            .lastModified = r["lastModified"].toInt(),
            .backgroundColor = background(r["backgroundColor"].toInt())};
}

// The fallback serves only absent or unreadable fields. A sent lastZoom of 0 stays 0, while a
// backgroundColor of "0" parses to 0 and then becomes 1.
MapRecord MapRecord::fromJson(const QJsonObject& o) {
    using namespace json;
    return {.id = toInt(key(o, "id")),
            .mapName = toText(key(o, "mapName")),
            .tableName = toText(key(o, "tableName")),
            .category = toInt(key(o, "category")),
            .mapDescription = toText(key(o, "mapDescription")),
            .mapPanX = toInt(key(o, "mapPanX")),
            .mapPanY = toInt(key(o, "mapPanY")),
            .lastZoom = toInt(key(o, "lastZoom"), 1),
            .lastModified = toInt(key(o, "lastModified")),
            .backgroundColor = background(toInt(key(o, "backgroundColor"), 1))};
}

// fromJson can read this back, "MapName" included, because key() ignores case.
QJsonObject MapRecord::toJson() const {
    using json::num;
    return {{"id", num(id)},
            {"MapName", mapName},
            {"mapDescription", mapDescription},
            {"category", num(category)},
            {"mapPanX", num(mapPanX)},
            {"mapPanY", num(mapPanY)},
            {"lastZoom", num(lastZoom)},
            {"backgroundColor", num(backgroundColor)},
            {"tableName", tableName},
            {"lastModified", num(lastModified)}};
}

const QStringList& MapRecord::columns() {
    static const QStringList c{"id",      "mapName", "tableName", "category",     "mapDescription",
                               "mapPanX", "mapPanY", "lastZoom",  "lastModified", "backgroundColor"};
    return c;
}

std::vector<Value> MapRecord::values() const {
    return {Value(id),      mapName,        tableName,       Value(category),     mapDescription,
            Value(mapPanX), Value(mapPanY), Value(lastZoom), Value(lastModified), Value(backgroundColor)};
}

}  // namespace vellane::storage
