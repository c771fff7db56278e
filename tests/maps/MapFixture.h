/*
 * Gives tests a ready map with id 7 and the options to open a view on it. A test adds tiles with
 * addRow, builds a view from options and reads back with storedIdsAt what the database holds at a
 * point. The options point at the fixture's own database, catalogue and request list, so a view
 * must not use them after the fixture is gone.
 */
#pragma once

// A map on a real SQLite file: the user tables a map view reads, rows put
// straight into mapData, a small catalogue and pictures made on the spot.

#include "maps/view/MapView.h"
#include "platform/stage/testing/Application.h"
#include "storage/Database.h"
#include "storage/Schema.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace mapstest {

using namespace vellane;
using maps::MapPoint;

struct MapFixture : ::testing::Test {
    MapFixture() {
        stage::testing::ensureApplication();
        db.openUser(dir.filePath("user.db"));
        for (const char* table : {"maps", "mapData", "games", "gameData", "lastModifieds", "mapRowMarks"})
            db.createTableDB(storage::Db::User, *storage::schema::findUserTable(table));
        // The indexes come after the loop above because SQLite can't index a table that doesn't
        // exist yet.
        for (const auto& index : storage::schema::userIndexes()) db.createIndexDB(storage::Db::User, index);
        db.insertDB(storage::Db::User, 1, "maps", {"id", "mapPanX", "mapPanY"}, {7, 0, 0});
        for (auto [name, kind, blobZ] : {std::tuple{"flagstone", tiles::TileKind::Area, 2},
                                         {"rug", tiles::TileKind::Area, 5},
                                         {"stone-wall", tiles::TileKind::Edge, 99},
                                         {"barrel", tiles::TileKind::Object, 99},
                                         {"column", tiles::TileKind::Object, 99}})
            catalogue.add({.name = name, .kind = kind, .blobZ = blobZ});
    }

    // Writes the row directly, without asking the catalogue whether the name is known. The kind is
    // stored as its number in the blob column, and z is the row's own zOrder, separate from the
    // catalogue's blobZ.
    void addRow(qint64 id, int x, int y, const QString& name, qint64 z, tiles::TileKind kind,
                const QString& code = "x", int rotation = 0) {
        db.insertDB(storage::Db::User, 1, "mapData",
                    {"id", "mapId", "XX", "YY", "tileName", "zOrder", "blob", "rotationInt", "whichTile",
                     "tType", "mapObjectType", "lastModified"},
                    {id, 7, x, y, name, z, static_cast<int>(kind), rotation, 1, code, "tile", 1});
    }

    // Ids come in ascending order, not in drawing order, and the list is empty when nothing lies
    // at that exact point.
    std::vector<qint64> storedIdsAt(int x, int y) {
        std::vector<qint64> out;
        for (const auto& r : db.callDB(storage::Db::User, "mapData", "id",
                                       {"WHERE mapId = 7 AND XX = ? AND YY = ? ORDER BY id", {x, y}}))
            out.push_back(r["id"].toInt());
        return out;
    }

    maps::MapViewOptions options(int zoom = 1, MapPoint pan = {}) {
        return {.db = &db,
                .scope = {.mapId = 7},
                .catalogue = &catalogue,
                .art =
                    [this](const QString& file, std::function<void(const QImage&)> place) {
                        // Noted before the picture is handed over, and place runs within the
                        // request itself, so a test needn't wait for art. A file name containing
                        // _x_ gets a 40 by 30 picture, other names 124 by 124.
                        requested.push_back(file);
                        QImage img(file.contains("_x_") ? 40 : 124, file.contains("_x_") ? 30 : 124,
                                   QImage::Format_ARGB32_Premultiplied);
                        // A new QImage of a given size starts with undefined pixels, so it is
                        // filled before use.
                        img.fill(Qt::darkGreen);
                        place(img);
                    },
                .area = {.left = 0, .top = 0, .width = 600, .height = 1000},
                .zoom = zoom,
                .pan = pan,
                .now = [] { return qint64(1000); }};
    }

    // Declared before the database so that it is destroyed after it, when the file is no longer in
    // use.
    QTemporaryDir dir;
    storage::Database db;
    tiles::TileCatalogue catalogue;
    QStringList requested;
};

}  // namespace mapstest
