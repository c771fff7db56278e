/*
 * Wires a map page to the shell's page changes and to a database file in a temporary directory
 * that lives as long as the fixture. The constructor creates the tables, stores map 7 and
 * registers the page's set-up and leaving with the shell. A test then adds rows, calls open and
 * waits on settled before it touches the view. The page reaches the catalogue, options and colours
 * through callbacks onto the fixture's members, so a change made there later is what the next call
 * returns.
 */
#pragma once

// The map page on the shell's stage, over a real SQLite user database: a
// stored map, a small catalogue and pictures made on the spot, driven
// through the stage as a user would.

#include "shell/ShellFixture.h"

#include "core/play/PlayState.h"
#include "maps/page/MapPage.h"
#include "storage/Database.h"
#include "storage/Schema.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

using vellane::core::PageKey;
using vellane::core::PageSetUp;

namespace mappagetest {

using namespace vellane;
using maps::MapPoint;
using tiles::TileKind;

class MapPageFixture : public shelltest::ShellFixture {
protected:
    MapPageFixture() {
        db.openUser(dir.filePath("user.db"));
        // Tables come before their indexes, and both before addMap, which inserts into maps.
        for (const char* table : {"maps", "mapData", "games", "gameData", "lastModifieds", "Tokens"})
            db.createTableDB(storage::Db::User, *storage::schema::findUserTable(table));
        for (const auto& index : storage::schema::userIndexes()) db.createIndexDB(storage::Db::User, index);
        addMap(7, "The Sunken Keep");
        catalogue.add({.name = "flagstone", .kind = TileKind::Area, .blobZ = 2});
        catalogue.add({.name = "barrel", .kind = TileKind::Object, .blobZ = 99});
        // Empty, so a test can leave the map for the home page without building one.
        shell.pages().registerSetUp(PageSetUp::setUpHomePg, [] {});
        shell.pages().registerSetUp(PageSetUp::setUpMapActual, [this] { page.setUpMapActual(); });
        shell.pages().leftMap.connect([this] { page.offMap(); });
        shell.pages().hooks.usingMapFor = [this] { return state.open.use(); };
        shell.pages().mapModeShown.connect([this](bool on) {
            if (on)
                page.tokenLayerOn();
            else
                page.tokenLayerOff();
        });
    }

    void addMap(qint64 id, const QString& name, int panX = 0, int panY = 0) {
        db.insertDB(storage::Db::User, 1, "maps", {"id", "mapName", "mapPanX", "mapPanY", "backgroundColor"},
                    {id, name, panX, panY, 0});
    }
    void addRow(qint64 mapId, qint64 id, int x, int y, const QString& name, qint64 z, TileKind kind) {
        db.insertDB(storage::Db::User, 1, "mapData",
                    {"id", "mapId", "XX", "YY", "tileName", "zOrder", "blob", "rotationInt", "whichTile",
                     "tType", "mapObjectType", "lastModified"},
                    {id, mapId, x, y, name, z, static_cast<int>(kind), 0, 1, "0000", "tile", 1});
    }
    // What the map room does before it shows a map.
    void open(qint64 mapId, int zoom = 1) {
        // The use and the current map are set before the page change, since the shell's
        // usingMapFor hook reads the use from state.
        state.open.setUse(net::MapUse::Map);
        state.open.makeMapCurrent(mapId);
        state.view.openAtZoom(zoom);
        shell.setUpPage(PageKey::mapActual);
    }
    bool settled() {
        // The view is tested first because the last condition dereferences it.
        return until([&] {
            return page.view() && shell.blockers().depth() == 0 && !shell.loading().loadingIsOn() &&
                   page.view()->content()->parent()->alpha() == 1;
        });
    }
    // Needs a stored row for mapId: front() is taken without testing for an empty result.
    qint64 stored(qint64 mapId, const char* column) {
        return db.callDB(storage::Db::User, "maps", column, {"WHERE id = ?", {mapId}})
            .front()[column]
            .toInt();
    }

    // Declared before db, so the database is destroyed first and the directory removed after it.
    QTemporaryDir dir;
    storage::Database db;
    tiles::TileCatalogue catalogue;
    std::map<QString, storage::OverviewMark> colours{
        {"flagstone", {.color = 0x888888, .alpha = 1, .shape = 1, .size = 1}},
        {"barrel", {.color = 0x8B5A2B, .alpha = 1, .shape = 0, .size = 1}}};
    core::PlayState state;
    maps::MapPageOptions options;  // the account's options as the page reads them
    // Comes last because members are initialised in declaration order and its context is built
    // from those above.
    maps::MapPage page{maps::MapPageContext{
        .stage = world.stage,
        .layers = world.layers,
        .layout = layout,
        .shell = shell,
        .db = db,
        .state = state,
        .catalogue = [this]() -> const tiles::TileCatalogue& { return catalogue; },
        .art =
            [](const QString&, std::function<void(const QImage&)> place) {
                // Every tile gets the same picture, handed over before the call returns.
                QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
                img.fill(Qt::darkGreen);
                place(img);
            },
        .now = [] { return qint64(5000); },
        .random = [](int high, int low) { return (high + low) / 2; },
        .isDesktop = [] { return true; },
        .options = [this] { return options; },
        .currentUser = [] { return qint64(42); },
        .overviewColours = [this]() -> const std::map<QString, storage::OverviewMark>& { return colours; }}};
};

}  // namespace mappagetest
