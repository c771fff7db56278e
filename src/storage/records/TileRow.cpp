/*
 * Reads and writes placed tiles for the two tables that hold them. The fields common to both go
 * through one set of helpers that work on the TileRow base, and each row type adds its own leading
 * keys around them. Column names and values are built the same way, leading keys first and the
 * shared tail after, so they agree by position. A new shared field has to be added to the struct,
 * readCells, readJson, writeJson, tail and kTail together.
 */
#include "storage/records/TileRow.h"

#include "storage/records/JsonFields.h"

namespace vellane::storage {

using sqlite::Row;
using sqlite::Value;

namespace {

// Keeps a null cell apart from a stored 0, which toInt alone would not show.
std::optional<std::int64_t> optCell(const Row& row, const char* name) {
    const Value& v = row[name];
    return v.isNull() ? std::nullopt : std::optional(v.toInt());
}

// Takes the base by reference, so it fills either row type in place; gameId is left to
// GameDataRow.
void readCells(TileRow& t, const Row& r) {
    t.id = r["id"].toInt();
    t.mapId = r["mapId"].toInt();
    t.XX = r["XX"].toInt();
    t.YY = r["YY"].toInt();
    t.tileName = r["tileName"].toText();
    t.zOrder = r["zOrder"].toInt();
    t.blob = r["blob"].toInt();
    t.rotationInt = r["rotationInt"].toInt();
    t.whichTile = r["whichTile"].toInt();
    t.tType = r["tType"].toText();
    t.mapObjectType = r["mapObjectType"].toText();
    t.tokenId = optCell(r, "tokenId");
    t.tokenOwner = optCell(r, "tokenOwner");
    t.shiftX = r["shiftX"].toInt();
    t.shiftY = r["shiftY"].toInt();
    t.lastModified = r["lastModified"].toInt();
}

void readJson(TileRow& t, const QJsonObject& o) {
    using namespace json;
    t.id = toInt(o["id"]);
    t.mapId = toInt(o["mapId"]);
    t.XX = toInt(o["XX"]);
    t.YY = toInt(o["YY"]);
    t.tileName = toText(o["tileName"]);
    t.zOrder = toInt(o["zOrder"]);
    t.blob = toInt(o["blob"]);
    t.rotationInt = toInt(o["rotationInt"]);
    t.whichTile = toInt(o["whichTile"]);
    t.tType = toText(o["tType"]);
    t.mapObjectType = toText(o["mapObjectType"]);
    // optInt leaves these two empty when the field is absent, null or not numeric; toInt would
    // make them 0.
    t.tokenId = optInt(o["tokenId"]);
    t.tokenOwner = optInt(o["tokenOwner"]);
    t.shiftX = toInt(o["shiftX"]);
    t.shiftY = toInt(o["shiftY"]);
    t.lastModified = toInt(o["lastModified"]);
}

// Adds to an object the caller has already given its keys; id, mapId and gameId are not written
// here.
void writeJson(const TileRow& t, QJsonObject& o) {
    using json::fromOpt;
    using json::num;
    o["XX"] = num(t.XX);
    o["YY"] = num(t.YY);
    o["tileName"] = t.tileName;
    o["zOrder"] = num(t.zOrder);
    o["blob"] = num(t.blob);
    o["rotationInt"] = num(t.rotationInt);
    o["whichTile"] = num(t.whichTile);
    o["tType"] = t.tType;
    o["mapObjectType"] = t.mapObjectType;
    o["tokenId"] = fromOpt(t.tokenId);
    o["tokenOwner"] = fromOpt(t.tokenOwner);
    o["shiftX"] = num(t.shiftX);
    o["shiftY"] = num(t.shiftY);
    o["lastModified"] = num(t.lastModified);
}

// An absent number goes out as a default Value, not as 0.
Value opt(const std::optional<std::int64_t>& v) {
    return v ? Value(static_cast<long long>(*v)) : Value();
}

// Must follow kTail entry for entry: tokenId, for example, is tenth of the fourteen in both.
std::vector<Value> tail(const TileRow& t) {
    return {Value(t.XX),          Value(t.YY),        t.tileName,      Value(t.zOrder),      Value(t.blob),
            Value(t.rotationInt), Value(t.whichTile), t.tType,         t.mapObjectType,      opt(t.tokenId),
            opt(t.tokenOwner),    Value(t.shiftX),    Value(t.shiftY), Value(t.lastModified)};
}

// Filled during static initialisation, so columns() must not be called from the static
// initialisers of other source files, which may run earlier.
const QStringList kTail{"XX",          "YY",        "tileName", "zOrder",        "blob",
                        "rotationInt", "whichTile", "tType",    "mapObjectType", "tokenId",
                        "tokenOwner",  "shiftX",    "shiftY",   "lastModified"};

}  // namespace

const QStringList& MapDataRow::columns() {
    // Two keys and the fourteen shared names make sixteen columns, built once on the first call.
    static const QStringList c = QStringList{"id", "mapId"} + kTail;
    return c;
}

MapDataRow MapDataRow::fromRow(const Row& row) {
    MapDataRow t;
    readCells(t, row);
    return t;
}

MapDataRow MapDataRow::fromJson(const QJsonObject& o) {
    MapDataRow t;
    readJson(t, o);
    return t;
}

QJsonObject MapDataRow::toJson() const {
    QJsonObject o{{"id", json::num(id)}, {"mapId", json::num(mapId)}};
    writeJson(*this, o);
    return o;
}

std::vector<Value> MapDataRow::values() const {
    // The same leading keys as in columns(), in the same order.
    std::vector<Value> v{Value(id), Value(mapId)};
    const auto rest = tail(*this);
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
}

const QStringList& GameDataRow::columns() {
    // gameId comes third and shifts the tail by one: counting from 0, tokenId is at 12 here and at
    // 11 in MapDataRow.
    static const QStringList c = QStringList{"id", "mapId", "gameId"} + kTail;
    return c;
}

GameDataRow GameDataRow::fromRow(const Row& row) {
    GameDataRow t;
    readCells(t, row);
    // Read separately because readCells sees only the TileRow part.
    t.gameId = row["gameId"].toInt();
    return t;
}

GameDataRow GameDataRow::fromJson(const QJsonObject& o) {
    GameDataRow t;
    readJson(t, o);
    // A record without a gameId reads as game 0.
    t.gameId = json::toInt(o["gameId"]);
    return t;
}

QJsonObject GameDataRow::toJson() const {
    QJsonObject o{{"id", json::num(id)}, {"mapId", json::num(mapId)}, {"gameId", json::num(gameId)}};
    writeJson(*this, o);
    return o;
}

std::vector<Value> GameDataRow::values() const {
    // gameId has to stand third here too, or every later value would land under the wrong column.
    std::vector<Value> v{Value(id), Value(mapId), Value(gameId)};
    const auto rest = tail(*this);
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
}

}  // namespace vellane::storage
