/*
 * Turns catalogue entries from JSON into records and records into column values for the tile and
 * icon tables. Reading is strict about what identifies an entry and lenient about the rest, which
 * falls back to a default. For writing, columns() and values() are two parallel lists paired by
 * position, so a change to one needs the same change in the other. The overview map's colour
 * entries are only read here and have no column list.
 */
#include "storage/records/CatalogueEntries.h"

#include "storage/records/JsonFields.h"

namespace vellane::storage {

using sqlite::Value;

namespace {
// SQLite has no boolean type, so flags are stored as 1 or 0.
Value flag(bool v) {
    return Value(v ? 1 : 0);
}
// A missing key reads as undefined, which is not a string, so absent, null, numeric and empty
// names are all refused.
bool hasName(const QJsonObject& o) {
    return o["name"].isString() && !o["name"].toString().isEmpty();
}
}  // namespace

std::optional<TileEntry> TileEntry::fromJson(const QJsonValue& v) {
    using namespace json;
    const QJsonObject o = v.toObject();
    // toObject() gives an empty object for any other kind of value, so the line above is harmless
    // before this test. An entry without a usable name or id is dropped whole.
    if (!v.isObject() || !hasName(o) || !optInt(o["id"])) return std::nullopt;
    TileEntry t;
    t.id = toInt(o["id"]);
    t.name = o["name"].toString();
    t.version = toInt(o["version"]);
    t.type = toInt(o["type"]);
    // The fallback of 1 matches the member's initial value.
    t.rNumber = toInt(o["rNumber"], 1);
    t.set = toText(o["set"]);
    t.rotatable = toInt(o["rotatable"]);
    t.displayOrder = toInt(o["displayOrder"]);
    t.hasDoor = toFlag(o["hasDoor"]);
    t.displayName = toText(o["displayName"]);
    t.descrip = toText(o["descrip"]);
    t.randomRotate = toInt(o["randomRotate"]);
    t.blobZ = toReal(o["blobZ"]);
    t.diagonal = toFlag(o["diagonal"]);
    t.path = toFlag(o["path"]);
    t.hasWindow = toFlag(o["hasWindow"]);
    return t;
}

// The keys are those fromJson reads, so "version" is used here where the table column is "ver".
// Flags go out as JSON booleans, not as the 1 and 0 of the table.
QJsonObject TileEntry::toJson() const {
    using json::num;
    return {{"id", num(id)},
            {"name", name},
            {"version", num(version)},
            {"type", num(type)},
            {"rNumber", num(rNumber)},
            {"set", set},
            {"rotatable", num(rotatable)},
            {"displayOrder", num(displayOrder)},
            {"hasDoor", hasDoor},
            {"displayName", displayName},
            {"descrip", descrip},
            {"randomRotate", num(randomRotate)},
            {"blobZ", blobZ},
            {"diagonal", diagonal},
            {"path", path},
            {"hasWindow", hasWindow}};
}

const QStringList& TileEntry::columns() {
    static const QStringList c{"id",      "name",        "ver",       "type",
                               "rNumber", "set",         "rotatable", "displayOrder",
                               "hasDoor", "displayName", "descrip",   "randomRotate",
                               "blobZ",   "diagonal",    "path",      "hasWindow"};
    return c;
}

// The order must match columns() entry for entry: 16 values, with diagonal at index 13 and path at
// 14.
std::vector<Value> TileEntry::values() const {
    return {Value(id),        name,
            Value(version),   Value(type),
            Value(rNumber),   set,
            Value(rotatable), Value(displayOrder),
            flag(hasDoor),    displayName,
            descrip,          Value(randomRotate),
            Value(blobZ),     flag(diagonal),
            flag(path),       flag(hasWindow)};
}

const QStringList& TileEntry::columnsButAbilities() {
    // The list is built once, on first use, by removing the two names wherever they stand.
    // valuesButAbilities removes by position instead.
    static const QStringList c = [] {
        QStringList all = columns();
        all.removeAll("diagonal");
        all.removeAll("path");
        return all;
    }();
    return c;
}

std::vector<Value> TileEntry::valuesButAbilities() const {
    std::vector<Value> all = values();
    // The end of the range is exclusive: indexes 13 and 14 go, 14 values remain, and hasWindow
    // moves from 15 to 13. A column added before diagonal shifts both offsets.
    all.erase(all.begin() + 13, all.begin() + 15);  // diagonal, path
    return all;
}

std::optional<TileColourEntry> TileColourEntry::fromJson(const QJsonValue& v) {
    using namespace json;
    const QJsonObject o = v.toObject();
    // Unlike a tile or an icon, a colour entry is accepted without a usable id; the name alone is
    // required.
    if (!v.isObject() || !hasName(o)) return std::nullopt;
    TileColourEntry c;
    c.id = toInt(o["id"]);
    c.name = o["name"].toString();
    c.version = toInt(o["version"]);
    c.color = toInt(o["color"]);
    c.alpha = toReal(o["alpha"], 1);
    c.shape = toInt(o["shape"], 1);
    c.size = toReal(o["size"], 1);
    // Left unset when the key is missing, null or not a string, so "no art given" stays distinct
    // from a text.
    if (o["tileArt"].isString()) c.tileArt = o["tileArt"].toString();
    c.deleted = toFlag(o["deleted"]);
    return c;
}

std::optional<TokenIconEntry> TokenIconEntry::fromJson(const QJsonValue& v) {
    using namespace json;
    const QJsonObject o = v.toObject();
    if (!v.isObject() || !hasName(o) || !optInt(o["id"])) return std::nullopt;
    TokenIconEntry t;
    t.id = toInt(o["id"]);
    t.name = o["name"].toString();
    t.displayOrder = toInt(o["displayOrder"]);
    // An icon without a version counts as version 1, as the default of ver in tokenIconList does.
    t.version = toInt(o["version"], 1);
    t.pc = toInt(o["pc"]);
    t.npc = toInt(o["npc"]);
    t.foe = toInt(o["foe"]);
    return t;
}

const QStringList& TokenIconEntry::columns() {
    static const QStringList c{"id", "name", "displayOrder", "ver", "pc", "npc", "foe"};
    return c;
}

std::vector<Value> TokenIconEntry::values() const {
    // The name column receives the name with ".png" added. Code that reads the row back must not
    // pass that text through fileName(), or "orc.png" would become "orc.png.png".
    return {Value(id), fileName(), Value(displayOrder), Value(version), Value(pc), Value(npc), Value(foe)};
}

}  // namespace vellane::storage
