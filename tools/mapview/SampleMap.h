#pragma once

// A map of real tiles laid out by a seeded plan, for the developer's map
// viewer and the map benchmark: grass and dirt, a lake, paths, copses, and
// stone rooms with walls, doors and furniture; area codes say which
// neighbours hold the same tile, as the autotiler would have stored them.

#include "storage/Database.h"
#include "storage/Schema.h"
#include "storage/records/CatalogueEntries.h"
#include "tiles/rules/TileRow.h"
#include "tiles/view/CatalogueAbilities.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QImage>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace sample {

// The catalogue's pictures as the map view asks for them, each file read once.
class CatalogueArt {
public:
    explicit CatalogueArt(QString dir) : dir_(std::move(dir)) {}
    void operator()(const QString& file, const std::function<void(const QImage&)>& place) {
        auto it = pictures_.find(file);
        if (it == pictures_.end()) it = pictures_.insert(file, QImage(dir_ + "/" + file));
        if (!it->isNull()) place(*it);
    }

private:
    QString dir_;
    QHash<QString, QImage> pictures_;
};

// The tile abilities of the built catalogue's list, as the map view reads them.
inline vellane::tiles::TileCatalogue readCatalogue(const QString& dir) {
    using namespace vellane;
    QFile f(dir + "/lists/tiles.json");
    f.open(QIODevice::ReadOnly);
    std::vector<storage::TileEntry> entries;
    for (const auto& v : QJsonDocument::fromJson(f.readAll()).array())
        if (auto e = storage::TileEntry::fromJson(v)) entries.push_back(*e);
    return tiles::catalogueOf(entries);
}

using vellane::tiles::TileRow;

struct Plan {
    int squaresX = 40;
    int squaresY = 40;
    unsigned seed = 7;
    qint64 mapId = 1;
};

inline std::vector<TileRow> sampleMap(const Plan& plan) {
    std::mt19937 rng(plan.seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(rng); };
    const int x0 = -plan.squaresX / 2, y0 = -plan.squaresY / 2;

    // Area layers, bottom first: cell → tile name.
    using Cells = std::map<std::pair<int, int>, QString>;
    Cells ground, cover, walls;
    std::map<std::pair<int, int>, std::vector<QString>> objects;
    for (int x = 0; x < plan.squaresX; ++x)
        for (int y = 0; y < plan.squaresY; ++y)
            ground[{x, y}] = ((x / 9 + y / 7) % 5 == 0) ? "dirtarea" : "grass";
    // Lakes and copses as rough discs.
    auto disc = [&](Cells& layer, const QString& name, int n, int rMin, int rMax) {
        for (int i = 0; i < n; ++i) {
            const int cx = pick(0, plan.squaresX - 1), cy = pick(0, plan.squaresY - 1), r = pick(rMin, rMax);
            for (int x = cx - r; x <= cx + r; ++x)
                for (int y = cy - r; y <= cy + r; ++y)
                    if (x >= 0 && y >= 0 && x < plan.squaresX && y < plan.squaresY &&
                        (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r + pick(-1, 1))
                        layer[{x, y}] = name;
        }
    };
    const int area = plan.squaresX * plan.squaresY;
    disc(cover, "water", std::max(1, area / 600), 2, 4);
    disc(cover, "trees", std::max(1, area / 500), 1, 3);
    for (int y = 3; y < plan.squaresY; y += 17)
        for (int x = 0; x < plan.squaresX; ++x) cover[{x, y}] = "dirtpath";
    // Rooms: floor and a wall laid over the whole room, a door, furniture.
    for (int i = 0; i < std::max(1, area / 250); ++i) {
        const int w = pick(4, 8), h = pick(4, 7);
        const int rx = pick(0, std::max(0, plan.squaresX - w - 1)),
                  ry = pick(0, std::max(0, plan.squaresY - h - 1));
        for (int x = rx; x < rx + w; ++x)
            for (int y = ry; y < ry + h; ++y) {
                cover[{x, y}] = "cracked-square";
                walls[{x, y}] = "stone-wall";
                objects.erase({x, y});
            }
        for (int k = 0; k < 3; ++k) {
            static const char* kFurniture[] = {"barrel",    "crate", "table-round",
                                               "bookshelf", "chair", "column"};
            objects[{pick(rx + 1, rx + w - 2), pick(ry + 1, ry + h - 2)}].push_back(kFurniture[pick(0, 5)]);
        }
    }
    for (int i = 0; i < area / 40; ++i) {
        const std::pair<int, int> at{pick(0, plan.squaresX - 1), pick(0, plan.squaresY - 1)};
        if (walls.count(at) || (cover.count(at) && cover[at] == "water")) continue;
        static const char* kOutdoor[] = {"trees-indiv", "boulder", "berrybush", "treestump", "campfire"};
        objects[at].push_back(kOutdoor[pick(0, 4)]);
    }

    std::vector<TileRow> rows;
    qint64 id = 0, z = 0;
    auto code = [&](const Cells& layer, int x, int y, const QString& name) {
        auto same = [&](int dx, int dy) {
            auto it = layer.find({x + dx, y + dy});
            return it != layer.end() && it->second == name ? '1' : '0';
        };
        const char digits[] = {same(0, -1), same(1, 0), same(0, 1), same(-1, 0), 0};
        return QString::fromLatin1(digits);
    };
    auto row = [&](std::pair<int, int> cell, const QString& name) {
        TileRow r;
        r.id = ++id;
        r.mapId = plan.mapId;
        r.XX = (x0 + cell.first) * 100;
        r.YY = (y0 + cell.second) * 100;
        r.tileName = name;
        r.zOrder = ++z;
        r.lastModified = 1;
        return r;
    };
    auto lay = [&](const Cells& layer) {
        for (const auto& [cell, name] : layer) {
            TileRow r = row(cell, name);
            r.blob = 1;
            r.tType = code(layer, cell.first, cell.second, name);
            r.whichTile = pick(1, 3);
            rows.push_back(r);
        }
    };
    lay(ground);
    lay(cover);
    lay(walls);
    for (const auto& [cell, names] : objects)
        for (const QString& name : names) {
            TileRow r = row(cell, name);
            r.blob = 0;
            r.tType = "x";
            r.rotationInt = pick(0, 3) * 90;
            r.whichTile = 1;
            rows.push_back(r);
        }
    return rows;
}

// Opens a user database at `path` with the map tables, their indexes and the
// tables named in `more`, holding the one map of id 1.
inline void openMapDatabase(vellane::storage::Database& db, const QString& path,
                            std::initializer_list<const char*> more = {}) {
    using vellane::storage::Db;
    namespace schema = vellane::storage::schema;
    db.openUser(path);
    for (const char* table : {"maps", "mapData", "games", "gameData", "lastModifieds"})
        db.createTableDB(Db::User, *schema::findUserTable(table));
    for (const char* table : more) db.createTableDB(Db::User, *schema::findUserTable(table));
    for (const auto& index : schema::userIndexes()) db.createIndexDB(Db::User, index);
    db.insertDB(Db::User, 1, "maps", {"id"}, {1});
}

// Writes rows into a user database's mapData, in one transaction.
inline void storeRows(vellane::storage::Database& db, const std::vector<TileRow>& rows) {
    using vellane::storage::Db;
    auto t = db.transaction(Db::User);
    for (const auto& r : rows)
        db.batchDB({"id", "mapId", "XX", "YY", "tileName", "zOrder", "blob", "rotationInt", "whichTile",
                    "tType", "mapObjectType", "lastModified"},
                   {static_cast<long long>(r.id), static_cast<long long>(r.mapId), r.XX, r.YY, r.tileName,
                    static_cast<long long>(r.zOrder), r.blob, r.rotationInt, r.whichTile, r.tType, "tile",
                    static_cast<long long>(r.lastModified)});
    db.batchDBWrite(Db::User, 1, "mapData", vellane::storage::Stamp::Off);
    t.commit();
}

}  // namespace sample
