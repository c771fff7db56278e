#pragma once

// The shared catalogue: tile artwork with its abilities, the tiles' marks on
// the overview map, and the token icons.

#include "platform/io/Sqlite.h"

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace vellane::storage {

// tileEntry: one tile of GET tiles/all and one row of tileList.
struct TileEntry {
    std::int64_t id = 0;
    QString name;
    std::int64_t version = 0;
    std::int64_t type = 0;  // 0 object, 1 area, 2 edge
    std::int64_t rNumber = 1;
    QString set;  // filter tags, separated by ", "
    std::int64_t rotatable = 0;
    std::int64_t displayOrder = 0;
    bool hasDoor = false;
    QString displayName;
    QString descrip;
    std::int64_t randomRotate = 0;
    double blobZ = 0;
    bool diagonal = false;
    bool path = false;
    bool hasWindow = false;

    // Nothing for a value that is not a complete entry.
    static std::optional<TileEntry> fromJson(const QJsonValue& v);
    QJsonObject toJson() const;
    static const QStringList& columns();  // tileList, in order
    std::vector<sqlite::Value> values() const;
    // Every column but diagonal and path.
    static const QStringList& columnsButAbilities();
    std::vector<sqlite::Value> valuesButAbilities() const;
};

// tileColourEntry: a tile's mark on the overview map.
struct TileColourEntry {
    std::int64_t id = 0;
    QString name;
    std::int64_t version = 0;
    std::int64_t color = 0;  // 24-bit RGB
    double alpha = 1;
    std::int64_t shape = 1;  // 1 square, 0 circle
    double size = 1;         // fraction of a square
    std::optional<QString> tileArt;
    bool deleted = false;

    static std::optional<TileColourEntry> fromJson(const QJsonValue& v);
};

// The overview map's record of a tile.
struct OverviewMark {
    std::int64_t color = 0;
    double alpha = 1;
    std::int64_t shape = 1;
    double size = 1;
    std::optional<QString> tileArt;
};

// tokenIconEntry: one icon of GET tokens/all; its file is name + ".png".
struct TokenIconEntry {
    std::int64_t id = 0;
    QString name;
    std::int64_t displayOrder = 0;
    std::int64_t version = 1;
    std::int64_t pc = 0;
    std::int64_t npc = 0;
    std::int64_t foe = 0;

    static std::optional<TokenIconEntry> fromJson(const QJsonValue& v);
    QString fileName() const { return name + QStringLiteral(".png"); }
    static const QStringList& columns();  // tokenIconList, in order
    std::vector<sqlite::Value> values() const;
};

}  // namespace vellane::storage
