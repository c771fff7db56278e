/*
 * Carries out the map library's operations as queries and writes on the user database, all through
 * the one `db_` reference. Text goes through dBizeText on its way into a row; listMaps() and the
 * name check in addCopy() decode it again, while writeRecords() gives back a record whose name is
 * still encoded. Operations made of several writes run in a transaction that is committed as their
 * last database step. Copying a map takes two calls, since copyRows() needs the id that addCopy()
 * returns. The time that writeRecords() stores is the one mapsTime() reads later.
 */
#include "maps/room/MapsTable.h"

#include "storage/Text.h"
#include "storage/records/TileRow.h"

#include <QJsonObject>

#include <unordered_set>

namespace vellane::maps {

using storage::Db;
using storage::dBizeText;
using storage::unDBizeText;
using storage::Value;

namespace {
// Adds a mark and its value in the same pass, so the two keep the same count and order. Categories
// 0 and 3 give "?, ?" and append 0 and 3 to `values`.
QString inList(const LiveCategories& live, std::vector<Value>& values) {
    QStringList marks;
    for (int n : live) {
        marks << QStringLiteral("?");
        values.emplace_back(static_cast<long long>(n));
    }
    return marks.join(", ");
}
}  // namespace

std::vector<int> MapsTable::categoriesWithMaps() {
    std::vector<int> out;
    // The query itself drops rows whose category is below 0 or not below kCategoryCount.
    for (const auto& r :
         db_.callDB(Db::User, "maps", "DISTINCT category [c]",
                    {"WHERE category BETWEEN 0 AND ? ORDER BY category", {Value(kCategoryCount - 1)}}))
        if (!r["c"].isNull()) out.push_back(static_cast<int>(r["c"].toInt()));
    return out;
}

std::vector<MapSheaf> MapsTable::listMaps(const LiveCategories& live, MapSort sort) {
    // With no category to show, the answer is known without a query, and no empty IN () is built.
    if (live.empty()) return {};
    std::vector<Value> values;
    // The id settles the order of names that differ only in ASCII case or not at all, so the list
    // does not shuffle between calls. The other sort puts the highest id first.
    const QString order = sort == MapSort::Alpha ? "mapName COLLATE NOCASE ASC, id ASC" : "id DESC";
    // inList() fills `values` while the clause is being built, so this must come before the query
    // that binds them.
    const QString clause = "WHERE category IN (" + inList(live, values) + ") ORDER BY " + order;
    std::vector<MapSheaf> out;
    for (const auto& r :
         db_.callDB(Db::User, "maps", "id, mapName, category, backgroundColor", {clause, values})) {
        // A background of 0 or less is listed as 1, and a value such as 5 stays as it is. The row
        // itself is not changed.
        const auto bg = r["backgroundColor"].toInt();
        out.push_back({.id = r["id"].toInt(),
                       .name = unDBizeText(r["mapName"].toText()),
                       .category = static_cast<int>(r["category"].toInt()),
                       .background = bg <= 0 ? 1 : static_cast<int>(bg)});
    }
    return out;
}

std::optional<storage::MapRecord> MapsTable::row(std::int64_t id) {
    const auto rows = db_.callDB(Db::User, "maps", "*", {"WHERE id = ?", {Value(id)}});
    if (rows.empty()) return std::nullopt;
    return storage::MapRecord::fromRow(rows.front());
}

MapSort MapsTable::storedSort() {
    const auto rows = db_.callDB(Db::User, "userData", "mapSort", {"LIMIT 1", {}});
    return rows.empty() ? MapSort::Chrono : sortFrom(rows.front()["mapSort"].toText());
}

void MapsTable::storeSort(MapSort sort, std::int64_t now) {
    const std::vector<storage::Assignment> set = {{"mapSort", Value(sortText(sort))},
                                                  {"lastModified", Value(now)}};
    // count(*) gives one row even for an empty table, so front() has something to read. A count of
    // 0 means the settings row must be inserted first; otherwise it is updated.
    if (db_.callDB(Db::User, "userData", "count(*) [n]").front()["n"].toInt() == 0)
        db_.insertDB(Db::User, now, "userData", {"mapSort", "lastModified"}, {sortText(sort), Value(now)});
    else
        db_.updateDB(Db::User, now, "userData", set);
}

std::int64_t MapsTable::createMap(const MapFields& f, int lastZoom, std::int64_t now,
                                  std::optional<std::int64_t> reuse) {
    auto tx = db_.transaction(Db::User);
    const QString name = dBizeText(f.name);
    std::int64_t id = 0;
    // `reuse` counts only while its row still exists. If that row is gone, a new one is inserted
    // as though no id had been given.
    if (reuse && row(*reuse)) {
        id = *reuse;
    } else {
        // 'new' in tableName marks the row until the update below replaces it with mapData. The
        // lookup by name and mark therefore passes over finished maps of the same name, and
        // max(id) takes the latest if several rows match.
        db_.insertDB(Db::User, now, "maps", {"mapName", "tableName", "lastModified"},
                     {name, "new", Value(now)});
        const auto found =
            db_.callDB(Db::User, "maps", "max(id) [id]", {"WHERE mapName = ? AND tableName = 'new'", {name}});
        id = found.empty() ? 0 : found.front()["id"].toInt();
    }
    // Both paths end here. The name is written again because a reused row may still hold the
    // fields of the earlier attempt.
    db_.updateDB(Db::User, now, "maps",
                 {{"mapName", Value(name)},
                  {"tableName", Value("mapData")},
                  {"category", Value(f.category)},
                  {"mapDescription", Value(dBizeText(f.description))},
                  {"lastZoom", Value(lastZoom)},
                  {"backgroundColor", Value(f.background)},
                  {"lastModified", Value(now)}},
                 {"WHERE id = ?", {Value(id)}});
    tx.commit();
    return id;
}

QJsonObject MapsTable::newMapBody(std::int64_t id, const MapFields& f, int lastZoom, std::int64_t now) {
    // The id travels as text and the other numbers as JSON numbers. Name and description are
    // encoded just as createMap() stores them.
    return {{"mapId", QString::number(id)},
            {"mapName", dBizeText(f.name)},
            {"mapDescription", dBizeText(f.description)},
            {"category", f.category},
            {"lastZoom", lastZoom},
            {"backgroundColor", f.background},
            {"lastModified", static_cast<qint64>(now)}};
}

const QStringList& MapsTable::newMapKeys() {
    // QJsonObject sorts its keys, so the order written in newMapBody() is lost and has to be kept
    // here. A key added to one belongs in the other too.
    static const QStringList keys{"mapId",    "mapName",         "mapDescription", "category",
                                  "lastZoom", "backgroundColor", "lastModified"};
    return keys;
}

std::vector<MapProperty> MapsTable::changeMap(std::int64_t id, const MapFields& before,
                                              const MapFields& after, std::int64_t now) {
    // Fields are compared in shown form and encoded only when they differ. Each property name is
    // also the column name in the update below, so the two cannot be renamed apart.
    std::vector<MapProperty> changes;
    if (after.name != before.name) changes.push_back({"mapName", dBizeText(after.name)});
    if (after.category != before.category) changes.push_back({"category", after.category});
    if (after.description != before.description)
        changes.push_back({"mapDescription", dBizeText(after.description)});
    if (after.background != before.background) changes.push_back({"backgroundColor", after.background});
    // This check comes before lastModified is added; after it, the list would never be empty and
    // an unchanged map would be written with a new time.
    if (changes.empty()) return {};
    changes.push_back({"lastModified", static_cast<qint64>(now)});
    std::vector<storage::Assignment> set;
    // Strings are bound as text and the rest as integers. If only the background goes from 1 to 4,
    // the row gets backgroundColor 4 and lastModified `now`, and the same two entries are
    // returned.
    for (const auto& c : changes)
        set.push_back(
            {c.property, c.value.isString() ? Value(c.value.toString()) : Value(c.value.toInteger())});
    db_.updateDB(Db::User, now, "maps", set, {"WHERE id = ?", {Value(id)}});
    return changes;
}

QJsonArray MapsTable::propertyList(const std::vector<MapProperty>& changes) {
    QJsonArray list;
    for (const auto& c : changes) list.append(QJsonObject{{"property", c.property}, {"value", c.value}});
    return list;
}

MapsTable::Copy MapsTable::addCopy(std::int64_t sourceId, const MapFields& f, std::int64_t panX,
                                   std::int64_t panY, int lastZoom, std::int64_t now) {
    // Every name that could collide, read once.
    std::unordered_set<QString> names;
    // Names are decoded because the wanted name is in shown form. Maps of all categories count,
    // including those the board is not showing.
    for (const auto& r : db_.callDB(Db::User, "maps", "mapName"))
        names.insert(unDBizeText(r["mapName"].toText()));
    const ForgeryName forgery = forgeryName(f.name, [&](const QString& n) { return names.count(n) > 0; });
    const auto source = row(sourceId);
    auto tx = db_.transaction(Db::User);
    // The copy takes over the source's lastModified, and `now` stands in only when the source row
    // is not found.
    db_.insertDB(
        Db::User, now, "maps",
        {"mapName", "tableName", "category", "mapDescription", "mapPanX", "mapPanY", "lastZoom",
         "backgroundColor", "lastModified"},
        {dBizeText(forgery.name), "mapData", Value(f.category), dBizeText(f.description), Value(panX),
         Value(panY), Value(lastZoom), Value(f.background), Value(source ? source->lastModified : now)});
    const auto found =
        db_.callDB(Db::User, "maps", "max(id) [id]", {"WHERE mapName = ?", {dBizeText(forgery.name)}});
    tx.commit();
    return {
        .id = found.empty() ? 0 : found.front()["id"].toInt(), .name = forgery.name, .base = forgery.base};
}

void MapsTable::copyRows(std::int64_t sourceId, std::int64_t copyId, std::int64_t now) {
    auto tx = db_.transaction(Db::User);
    // Rows are read in id order, given the copy's map id and gathered in the database object's
    // batch, which is written once after the loop.
    for (const auto& r :
         db_.callDB(Db::User, "mapData", "*", {"WHERE mapId = ? ORDER BY id", {Value(sourceId)}})) {
        auto copy = storage::MapDataRow::fromRow(r);
        copy.mapId = copyId;
        db_.batchDB(storage::MapDataRow::columns(), copy.values());
    }
    // A source without tile rows leaves the batch empty, and then there is nothing to write.
    if (db_.batchSize() > 0) db_.batchDBWrite(Db::User, now, "mapData");
    tx.commit();
}

void MapsTable::deleteMap(std::int64_t id, std::int64_t serviceTime) {
    // The map row and its tile rows are removed under one commit, so they go together.
    auto tx = db_.transaction(Db::User);
    db_.deleteFromDB(serviceTime, Db::User, "maps", {"WHERE id = ?", {Value(id)}});
    db_.deleteFromDB(serviceTime, Db::User, "mapData", {"WHERE mapId = ?", {Value(id)}});
    tx.commit();
}

std::optional<storage::MapRecord> MapsTable::writeRecords(const QJsonArray& records, std::int64_t now) {
    std::optional<storage::MapRecord> newest;
    auto tx = db_.transaction(Db::User);
    for (const auto& v : records) {
        // Entries that are not objects, or whose id is not above 0, are skipped and do not stop
        // the rest.
        if (!v.isObject()) continue;
        const auto record = storage::MapRecord::fromJson(v.toObject());
        if (record.id <= 0) continue;
        db_.insertOrUpdateDB(Db::User, now, "maps", storage::MapRecord::columns(), record.values());
        // The strict comparison keeps the earlier of two equal times: for 50, 80, 80 the second
        // record is returned.
        if (!newest || record.lastModified > newest->lastModified) newest = record;
    }
    // The time stored is the newest record's own, not `now`, because mapsTime() is later sent to
    // the service as If-Modified-Since. Only an existing 'maps' row is updated; none is added.
    if (newest && newest->lastModified > 0)
        db_.updateDB(Db::User, now, "lastModifieds", {{"lastModified", Value(newest->lastModified)}},
                     {"WHERE tableName = 'maps'", {}}, storage::Stamp::Off);
    tx.commit();
    return newest;
}

std::int64_t MapsTable::mapsTime() {
    const auto rows = db_.callDB(Db::User, "lastModifieds", "lastModified", {"WHERE tableName = 'maps'", {}});
    return rows.empty() ? 0 : rows.front()["lastModified"].toInt();
}

}  // namespace vellane::maps
