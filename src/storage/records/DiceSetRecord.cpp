/*
 * Converts one dice set between a diceSets row, JSON and the values of an insert. Rows and JSON
 * are read by name, so their order does not matter, whereas columns() and values() are paired by
 * position and must change together. A new field has to be added to all five functions and to the
 * table definition.
 */
#include "storage/records/DiceSetRecord.h"

#include "storage/records/JsonFields.h"

namespace vellane::storage {

using sqlite::Value;

// Designated initialisers must follow the order in which the struct declares its members. The row
// has to carry all ten columns, so a query for only some of them does not suit this function.
DiceSetRecord DiceSetRecord::fromRow(const sqlite::Row& r) {
    return {.id = r["id"].toInt(),
            .dsName = r["dsName"].toText(),
            .amt = r["amt"].toInt(),
            .dieValue = r["dieValue"].toInt(),
            .bonus = r["bonus"].toInt(),
            .dieVisible = r["dieVisible"].toInt(),
            .tokenId = r["tokenId"].toInt(),
            .color = r["color"].toInt(),
            .displayOrder = r["displayOrder"].toInt(),
            .lastModified = r["lastModified"].toInt()};
}

DiceSetRecord DiceSetRecord::fromJson(const QJsonObject& o) {
    using namespace json;
    // A set sent without amt or dieVisible becomes one visible die: {id 7, dieValue 6} gives amt 1
    // and dieVisible 1, the same as the table's defaults.
    return {.id = toInt(o["id"]),
            .dsName = toText(o["dsName"]),
            .amt = toInt(o["amt"], 1),
            .dieValue = toInt(o["dieValue"]),
            .bonus = toInt(o["bonus"]),
            .dieVisible = toInt(o["dieVisible"], 1),
            .tokenId = toInt(o["tokenId"]),
            .color = toInt(o["color"]),
            .displayOrder = toInt(o["displayOrder"]),
            .lastModified = toInt(o["lastModified"])};
}

QJsonObject DiceSetRecord::toJson() const {
    using json::num;
    return {{"amt", num(amt)},
            {"dieValue", num(dieValue)},
            {"bonus", num(bonus)},
            {"dieVisible", num(dieVisible)},
            {"dsName", dsName},
            {"id", num(id)},
            {"color", num(color)},
            {"tokenId", num(tokenId)},
            {"displayOrder", num(displayOrder)},
            {"lastModified", num(lastModified)}};
}

const QStringList& DiceSetRecord::columns() {
    static const QStringList c{"id",         "dsName",  "amt",   "dieValue",     "bonus",
                               "dieVisible", "tokenId", "color", "displayOrder", "lastModified"};
    return c;
}

std::vector<Value> DiceSetRecord::values() const {
    // id is included, so an insert with this list sets the key itself, and the column defaults of
    // diceSets do not come into play.
    return {Value(id),         dsName,         Value(amt),   Value(dieValue),     Value(bonus),
            Value(dieVisible), Value(tokenId), Value(color), Value(displayOrder), Value(lastModified)};
}

}  // namespace vellane::storage
