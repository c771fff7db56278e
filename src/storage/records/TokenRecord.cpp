/*
 * Moves a token design between its table row, the service's JSON and the ordered values for
 * storing. The two directions of the JSON are not mirror images: the body that toJson builds
 * carries neither id nor deleted, so reading it back gives id 0 and a design that is not deleted.
 * The database side is complete, with columns() and values() listing the same fifteen fields in
 * the same order.
 */
#include "storage/records/TokenRecord.h"

#include "storage/records/JsonFields.h"

namespace vellane::storage {

using sqlite::Value;

// A nonzero deleted cell reads as true, which fits the 1 or 0 that values() writes.
TokenRecord TokenRecord::fromRow(const sqlite::Row& r) {
    return {.id = r["id"].toInt(),
            .tokenName = r["tokenName"].toText(),
            .typeId = r["typeId"].toText(),
            .tSize = r["tSize"].toInt(),
            .pColor = r["pColor"].toInt(),
            .iColor = r["iColor"].toInt(),
            .rStyle = r["rStyle"].toInt(),
            .rColor = r["rColor"].toInt(),
            .rTexture = r["rTexture"].toInt(),
            .rRotation = r["rRotation"].toInt(),
            .tIcon = r["tIcon"].toText(),
            .tokenDesc = r["tokenDesc"].toText(),
            .deleted = r["deleted"].toInt() != 0,
            .displayOrder = r["displayOrder"].toInt(),
            .lastModified = r["lastModified"].toInt()};
}

TokenRecord TokenRecord::fromJson(const QJsonObject& o) {
    using namespace json;
    // The presence of "id" decides, not its value: {"tokenId": 7} gives 7, and {"id": 3,
    // "tokenId": 7} gives 3. The designated initialisers must stay in the order in which the
    // struct declares its members.
    return {.id = o.contains("id") ? toInt(o["id"]) : toInt(o["tokenId"]),
            .tokenName = toText(o["tokenName"]),
            .typeId = toText(o["typeId"]),
            .tSize = toInt(o["tSize"]),
            .pColor = toInt(o["pColor"]),
            .iColor = toInt(o["iColor"]),
            .rStyle = toInt(o["rStyle"]),
            .rColor = toInt(o["rColor"]),
            .rTexture = toInt(o["rTexture"]),
            .rRotation = toInt(o["rRotation"]),
            .tIcon = toText(o["tIcon"]),
            .tokenDesc = toText(o["tokenDesc"]),
            .deleted = toFlag(o["deleted"]),
            .displayOrder = toInt(o["displayOrder"]),
            .lastModified = toInt(o["lastModified"])};
}

// The two fields sent as text still read back as numbers, since toInt in fromJson parses "3" as
// well as 3.
QJsonObject TokenRecord::toJson() const {
    using json::num;
    return {{"tokenName", tokenName},
            {"tokenDesc", tokenDesc},
            {"tSize", num(tSize)},
            {"pColor", num(pColor)},
            {"iColor", num(iColor)},
            {"rStyle", num(rStyle)},
            {"rColor", num(rColor)},
            {"rTexture", QString::number(rTexture)},
            {"rRotation", QString::number(rRotation)},
            {"tIcon", tIcon},
            {"displayOrder", num(displayOrder)},
            {"typeId", typeId},
            {"lastModified", num(lastModified)}};
}

const QStringList& TokenRecord::columns() {
    // Positions count: deleted is thirteenth here and in values(), and a change to one list needs
    // the same change in the other.
    static const QStringList c{"id",     "tokenName", "typeId",  "tSize",        "pColor",
                               "iColor", "rStyle",    "rColor",  "rTexture",     "rRotation",
                               "tIcon",  "tokenDesc", "deleted", "displayOrder", "lastModified"};
    return c;
}

std::vector<Value> TokenRecord::values() const {
    return {Value(id),
            tokenName,
            typeId,
            Value(tSize),
            Value(pColor),
            Value(iColor),
            Value(rStyle),
            Value(rColor),
            Value(rTexture),
            Value(rRotation),
            tIcon,
            tokenDesc,
            Value(deleted ? 1 : 0),
            Value(displayOrder),
            Value(lastModified)};
}

}  // namespace vellane::storage
