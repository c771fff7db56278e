/*
 * Puts one client together around one map and gives a test the steps to sign up, open the map,
 * wait for the traffic to settle and read the rows on both sides. The constructor builds the
 * outgoing queue, the row writer, the map page and the tile tools in that order, makes them
 * reachable through play, and then joins the page's signals to the tools. A test calls
 * signUpWithAMap() before open(), because open() reads the stored map row. After edits, synced()
 * sends what is queued and waits, and then serviceRows() and localRows() give lists of the same
 * row type to compare.
 */
#pragma once

// The map page with the tile tools on it, as the start-up wires them, over a
// real SQLite user database and the real service: presses and holds go
// through the stage, the rows go out through the outgoing queue and the
// swath writer, and the service's rows can be fetched back over HTTP.

#include "TileFixture.h"
#include "shell/ShellFixture.h"

#include "core/play/PlayParts.h"
#include "core/shortcuts/ShortcutFile.h"
#include "maps/page/MapPage.h"
#include "net/ImageLoader.h"
#include "net/OutgoingQueue.h"
#include "net/RestClient.h"
#include "storage/Database.h"
#include "storage/Schema.h"
#include "support/RealService.h"
#include "support/WaitedCall.h"
#include "tiles/edit/TileEditing.h"
#include "tiles/rows/RowWriter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <random>

using vellane::core::PageKey;
using vellane::core::PageSetUp;

namespace tilesynctest {

using namespace vellane;
using storage::Db;
using tiles::MapPoint;

// The same id names the map in the local tables and at the service, and the queue is told that it
// is the current map even before open() has run.
inline constexpr std::int64_t kMapId = 1;

class MapOnTheService : public shelltest::ShellFixture {
protected:
    MapOnTheService() {
        db.openUser(dir.filePath("user.db"));
        for (const auto& t : storage::schema::newUserTables()) db.createTableDB(Db::User, t);
        for (const auto& t : storage::schema::addedUserTables()) db.createTableDB(Db::User, t);
        // Indexes come after both sets of tables, because SQLite refuses an index on a table that
        // does not exist yet.
        for (const auto& index : storage::schema::userIndexes()) db.createIndexDB(Db::User, index);
        // The queue is built while user is still 0. Its callbacks read the members at each call,
        // so the id that signUpWithAMap() stores later is picked up without rebuilding anything.
        queue = std::make_unique<net::OutgoingQueue>(
            db, net::QueueContext{.now = [this] { return now(); },
                                  .send = send(),
                                  .currentUser = [this] { return user; },
                                  .usingMapFor = [] { return net::MapUse::Map; },
                                  .currentMapId = [] { return kMapId; },
                                  .currentGameId = [] { return std::int64_t{0}; }});
        // Only the bare address goes into play, here and for rows, page and tiles below; the
        // unique_ptr members stay the owners.
        play.queue = queue.get();
        rows = std::make_unique<vellane::tiles::RowWriter>(
            vellane::tiles::RowWriterContext{.db = db,
                                             .queue = *queue,
                                             .send = send(),
                                             .currentUser = [this] { return user; },
                                             .now = [this] { return now(); }});
        play.rows = rows.get();
        page = std::make_unique<maps::MapPage>(maps::MapPageContext{
            .stage = world.stage,
            .layers = world.layers,
            .layout = layout,
            .shell = shell,
            .db = db,
            .state = play.state,
            .catalogue = [this]() -> const tiles::TileCatalogue& { return catalogue; },
            .art =
                [](const QString&, std::function<void(const QImage&)> place) {
                    // The same gray square stands for whatever name is asked for, and place runs
                    // before this callback returns, so the page has no picture to wait for.
                    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
                    img.fill(Qt::darkGray);
                    place(img);
                },
            .now = [this] { return now(); },
            .random = [this](int high,
                             int low) { return std::uniform_int_distribution<int>(low, high)(random); },
            .isDesktop = [] { return true; },
            .currentUser = [this] { return user; },
            .overviewColours = [this]() -> const std::map<QString, storage::OverviewMark>& {
                // Handed out by reference, so a test that fills colours later changes what the
                // page gets at its next call.
                return colours;
            }});
        play.mapPage = page.get();
        tiles = std::make_unique<vellane::tiles::TileEditing>(
            vellane::tiles::TileEditingContext{.shell = shell,
                                               .play = play,
                                               .db = db,
                                               .images = images,
                                               .shortcuts = shortcuts,
                                               .send = send(),
                                               .now = [this] { return now(); },
                                               .currentUser = [this] { return user; }});
        play.tiles = tiles.get();
        // Has to come last: wire() connects to page at once, and its handlers go through tiles.
        wire();
    }

    // As the start-up joins the tile tools to the map page.
    void wire() {
        page->viewSignals.pressed.connect([this] { tiles->downMapSQ(); });
        page->viewSignals.dragStarted.connect([this] { tiles->dragStarted(); });
        auto& hooks = page->viewHooks;
        hooks.rowChanges = [this](std::vector<vellane::tiles::RowChange> c) {
            tiles->rowChanges(std::move(c));
        };
        hooks.otherChanges = [this](std::vector<vellane::tiles::SceneChange> c) {
            tiles->otherChanges(std::move(c));
        };
        // Records the row and leaves the clip untouched, so a test looks in drawnTokens rather
        // than on the stage.
        hooks.drawToken = [this](const vellane::tiles::TileRow& row, stage::Clip&) {
            drawnTokens.push_back(row);
            return true;
        };
        page->viewBuilt.connect([this](maps::MapView& v) { tiles->viewBuilt(v); });
        page->viewShown.connect([this](maps::MapView& v) { tiles->viewShown(v); });
        page->viewDropped.connect([this](maps::MapView& v) { tiles->viewDropped(v); });
        shell.pages().registerSetUp(PageSetUp::setUpHomePg, [] {});
        shell.pages().registerSetUp(PageSetUp::setUpMapActual, [this] { page->setUpMapActual(); });
        shell.pages().leftMap.connect([this] { page->offMap(); });
        shell.pages().hooks.usingMapFor = [] { return net::MapUse::Map; };
    }

    // The returned function reaches the client through the fixture, so the token set at sign-up
    // also covers requests from the queue, the writer and the tools built earlier.
    net::ServiceSend send() {
        return [this](net::RestCall call) { rest.restAPI(std::move(call)); };
    }

    // Service time moves on by at least a millisecond per reading, so that
    // no two changes share a stamp.
    std::int64_t now() {
        // Three readings within millisecond 5000 give 5000, 5001 and 5002, so stamps can run
        // slightly ahead of the system clock. They do not go back if that clock does.
        return clock = std::max<std::int64_t>(clock + 1, QDateTime::currentMSecsSinceEpoch());
    }

    // Goes straight to the client, past the queue and the writer, and blocks until the reply is
    // there, with until() doing the waiting.
    net::RestReply call(net::RestCall request) {
        request.loadingOverlay = false;
        if (request.method != net::Get) request.withResponse = true;
        return vellane::testing::waitedCall(rest, std::move(request),
                                            [this](const std::function<bool()>& c) { return until(c); });
    }

    // An account at the service and a map of its own, here and there.
    void signUpWithAMap(const QString& name) {
        // A failed ASSERT leaves only this function. The calling test carries on, with user still
        // 0 or no map at the service, unless it checks for a fatal failure itself.
        const auto created =
            call({.method = net::Post,
                  .page = net::RestPath("accounts") / name / "create",
                  .body = QJsonObject{{"password", "1234"}, {"email", name + "@example.net"}}});
        ASSERT_EQ(created.status, 200) << created.body.toStdString();
        const QJsonObject record = net::parseJSON(created).front().toObject();
        // The id and the token must both be set before the next request, whose path contains the
        // id.
        user = record.value("ID").toInteger();
        rest.setAuthToken(record.value("auth_token").toString());
        // Written directly into the database, not through the writer; the service learns of the
        // map from the separate request below.
        db.insertDB(Db::User, now(), "maps",
                    {"id", "mapName", "tableName", "category", "backgroundColor", "lastZoom", "lastModified"},
                    {kMapId, "The Drowned Vaults", "mapData", 1, 1, 1, now()});
        // The cast to double keeps the stamp exact, since milliseconds since 1970 are far below
        // 2^53.
        const auto made = call({.method = net::Post,
                                .page = net::RestPath("accounts") / QString::number(user) / "maps",
                                .body = QJsonObject{{"mapId", QString::number(kMapId)},
                                                    {"mapName", "The Drowned Vaults"},
                                                    {"category", 1},
                                                    {"backgroundColor", 1},
                                                    {"lastZoom", 1},
                                                    {"lastModified", double(now())}}});
        ASSERT_LT(made.status, 300) << made.body.toStdString();
    }

    // What the map room does before it shows a map, then the page built.
    bool open() {
        auto& s = play.state;
        s.open.setUse(net::MapUse::Map);
        s.open.makeMapCurrent(kMapId);
        s.open.renameMap("The Drowned Vaults");
        // front() needs the map's row to exist, which is why signing up has to come first.
        const auto stored = db.callDB(Db::User, "maps", "mapPanX, mapPanY", {"WHERE id = ?", {kMapId}});
        s.view.openAt({stored.front()["mapPanX"].toInt(), stored.front()["mapPanY"].toInt()}, 1);
        shell.setUpPage(PageKey::mapActual);
        // page->view() is tested first because the last condition dereferences it. The view counts
        // as open once nothing blocks the shell, loading is over and the content's parent is fully
        // opaque; presses sent earlier could meet a blocker.
        return until([&] {
            return page->view() && shell.blockers().depth() == 0 && !shell.loading().loadingIsOn() &&
                   page->view()->content()->parent()->alpha() == 1;
        });
    }

    // Everything sent has been answered.
    bool answered() {
        return until(
            [&] {
                // Four counters are needed because a call may be held by the queue, by a batch, or
                // by the client as running or waiting. Rows that are merely queued do not count,
                // so this can hold while queued() is above 0.
                return queue->inFlight() == 0 && rows->batchesInFlight() == 0 && rest.inFlight() == 0 &&
                       rest.waiting() == 0;
            },
            30'000);
    }
    // Everything written has been sent and answered.
    bool synced() {
        // The queue is prompted once only. Rows still queued after the answers, such as those of a
        // refused request, make the result false.
        queue->checkDataQueues();
        return answered() && queue->queued() == 0;
    }

    // The service's rows of the map, as a fresh download gets them.
    std::vector<storage::MapDataRow> serviceRows() {
        const auto reply = call(
            {.page = net::RestPath("accounts") / QString::number(user) / "mapData" / QString::number(kMapId),
             .conditional = {{"If-Modified-Since", std::int64_t{0}}}});
        std::vector<storage::MapDataRow> out;
        const auto answer = net::parseJSON(reply);
        // The rows are the second element of the answer. A shorter answer is recorded as a failure
        // without stopping the test, so the empty list returned here is not mistaken for a map
        // without rows.
        if (answer.size() < 2) {
            ADD_FAILURE() << "no rows from the service: " << reply.body.toStdString();
            return out;
        }
        for (const auto& v : answer[1].toArray())
            if (v.isObject()) out.push_back(storage::MapDataRow::fromJson(v.toObject()));
        return out;
    }
    // The query sets no order, so match these with serviceRows() by id, not by position.
    std::vector<storage::MapDataRow> localRows() {
        std::vector<storage::MapDataRow> out;
        for (const auto& r : db.callDB(Db::User, "mapData", "*", {"WHERE mapId = ?", {kMapId}}))
            out.push_back(storage::MapDataRow::fromRow(r));
        return out;
    }

    // Declared first and so destroyed last: the database and the shortcut file inside it are
    // closed before the directory is removed.
    QTemporaryDir dir;
    vellane::testing::RealService service;
    io::HttpClient http;
    // Takes its address from service and keeps a pointer to http, so both must be declared above
    // it.
    net::RestClient rest{{.apiBase = service.apiBase(), .http = &http}};
    storage::Database db;
    std::int64_t user = 0;
    std::int64_t clock = 0;
    // The fixed seed gives the page the same random sequence in each test.
    std::mt19937 random{1};
    core::PlayParts play;
    vellane::tiles::TileCatalogue catalogue = tilestest::fullCatalogue();
    std::map<QString, storage::OverviewMark> colours;
    net::ImageLoader images{net::ImageLoaderHooks{}};
    core::ShortcutFile shortcuts{dir.filePath("shortcuts.json"), tiles::defaultKeyCodeDict()};
    // These four are destroyed in reverse order, tiles first and queue last, so the writer is gone
    // before the queue it refers to.
    std::unique_ptr<net::OutgoingQueue> queue;
    std::unique_ptr<vellane::tiles::RowWriter> rows;
    std::unique_ptr<maps::MapPage> page;
    std::unique_ptr<vellane::tiles::TileEditing> tiles;
    std::vector<vellane::tiles::TileRow> drawnTokens;  // as the token layer was asked to draw them
};

}  // namespace tilesynctest
