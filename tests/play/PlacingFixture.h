/*
 * Gives each test a working token placing and keeps what it sends out. A test usually stores a
 * design(), takes a barToken() of it, and then taps or drags on the stage. It reads the outcome
 * from the database rows, the clips on the layer, the queue's waiting rows and the calls in sent.
 * Until enterGame() is called, tokens belong to map 3 and go to mapData and the queue; after it
 * they go to gameData and straight to sent. The placing, queue and writer share one clock, which
 * the placing moves on.
 */
#pragma once

// A stage with a map's token layer and a drag layer, the shipped clip
// library, a real user database, and the placing wired as the application
// wires it; what goes out to the queue and the service is kept for looking at.

#include "core/events/ListenerRegistry.h"
#include "maps/view/MapView.h"
#include "net/OutgoingQueue.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/testing/Application.h"
#include "platform/stage/testing/StageDriver.h"
#include "shell/Showing.h"
#include "storage/Schema.h"
#include "tokens/placing/TokenPlacing.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellane::tokens::testing {

using storage::Db;

// GoogleTest builds a new object for each test, so database, clock and counters start afresh.
// Other fixtures derive from it to add their own helpers or setup.
class Placing : public ::testing::Test {
protected:
    // What the placing shows through the shell, kept.
    struct Shown : shell::Showing {
        // Only the reference is stored here, which lets the fixture create this object before the
        // members it writes to exist.
        explicit Shown(Placing& t) : t(t) {}
        void showPage(core::PageKey) override {}
        void showProgress(double) override {}
        void showMessage(const QString&, const QString&, std::function<void()>) override {}
        void showTitle(const QString& title) override { t.titles.push_back(title); }
        void showStrip(const QString& title, const QString&) override { t.diceTitles.push_back(title); }
        // The action is kept and not run. A test answers yes by calling addAnother(), and answers
        // no by leaving it alone.
        void ask(const QString& question, const QString&, std::function<void()> action) override {
            t.question = question;
            t.addAnother = std::move(action);
        }
        // One running balance: back at 0 means every raise was matched by a lowering.
        void raiseBlockers(const char*) override { ++t.blockers; }
        void lowerBlockers(const char*) override { --t.blockers; }
        Placing& t;
    };

    // The line is thus at 900 - 177 = 723. A token released at y 800 leaves the map, while a copy
    // held at y 700 still shows.
    static constexpr double kBarY = 900;  // the bar line is 177 above it
    // The same user is given to the builder, queue, writer and placing, so tokens placed here
    // carry owner 12.
    static constexpr std::int64_t kUser = 12;
    static constexpr std::int64_t kHost = 40;

    Placing() {
        stage::testing::ensureApplication();
        library = stage::ClipLibrary::load(stage::ClipLibrary::defaultAssetsDir());
        db.openUser(dir.path() + "/user.db");
        // Only the tables named here exist in the test database. Each name must be one the schema
        // knows, because the result is dereferenced directly.
        for (const char* table :
             {"mapData", "gameData", "Tokens", "maps", "games", "lastModifieds", "mapDataQueue"})
            db.createTableDB(Db::User, *storage::schema::findUserTable(table));
        db.insertDB(Db::User, 1, "mapDataQueue", {"id", "jSON"}, {1, ""});
        // The layer sits at the root's origin without scaling, so stage points and map units are
        // the same numbers in these tests.
        stage.root()->addChild(layer);
        stage.root()->addChild(dragLayer);
        // Map 3 is what waiting() asks about, and its name is the title that comes back when the
        // brush is let go. Describing the game here does not enter it; enterGame() does that.
        play.open.makeMapCurrent(3);
        play.open.renameMap("Cellars");
        play.open.describeGame("Night Raid", 0);
        // The hooks look placing up when a token is pressed, so it may be built further down, as
        // long as nothing is pressed before the constructor ends.
        builder = std::make_unique<TokenBuilder>(
            *library, listeners, random, settings,
            [this] {
                return TokenScene{.onMap = true,
                                  .inGame = play.open.inGame(),
                                  .fogOn = play.open.inGame() && play.fog.fogged(),
                                  .realisticFog = true,
                                  .cartographer = !play.open.isPlayer(),
                                  .currentUser = kUser};
            },
            TokenHooks{.loadIcon =
                           [](const QString&, std::function<void(const QImage&)> place) {
                               // The white icon is placed at once, so tokens are complete as soon
                               // as they are made.
                               QImage icon(72, 72, QImage::Format_ARGB32_Premultiplied);
                               icon.fill(Qt::white);
                               place(icon);
                           },
                       .listTapOnMap = [this](const stage::ClipPtr& t) { placing->clickBBTokenMap(t); },
                       .listPressOnMap = [this](const stage::ClipPtr& t) { placing->moveTokenFromBB(t); },
                       .mapPress = [this](const stage::ClipPtr& t) { placing->moveTokenOnMap(t); },
                       .justClickToken = [this](const stage::ClipPtr& t) { placing->justClickToken(t); }});
        // Calls are stored and get no answer by themselves. A test plays the service by calling a
        // stored call's success.
        queue = std::make_unique<net::OutgoingQueue>(
            db, net::QueueContext{.now = [this] { return clockMs; },
                                  .send = [this](net::RestCall c) { sent.push_back(c); },
                                  .currentUser = [] { return kUser; },
                                  .usingMapFor = [this] { return play.open.use(); },
                                  .currentMapId = [this] { return play.open.mapId(); },
                                  .currentGameId = [this] { return play.open.gameId(); }});
        // The writer sends into the same list as the queue, so sent shows the calls of both in the
        // order they were made.
        writer = std::make_unique<tiles::RowWriter>(
            tiles::RowWriterContext{.db = db,
                                    .queue = *queue,
                                    .send = [this](net::RestCall c) { sent.push_back(c); },
                                    .currentUser = [] { return kUser; },
                                    .now = [this] { return clockMs; }});
        writer->removing().connect(
            [this](const storage::GameDataRow& r, std::int64_t) { removedHere.push_back(r.id); });
        // Built last, because it takes raw pointers from the builder and the writer. Each reading
        // of its clock adds a millisecond, so successive changes get different times: the first
        // reads 1001. The queue and writer read the clock without moving it. The grid is null
        // while fogOn is false.
        placing = std::make_unique<TokenPlacing>(PlacingContext{
            .db = &db,
            .now = [this] { return ++clockMs; },
            .play = &play,
            .brush = &brush,
            .currentUser = [] { return kUser; },
            .builder = builder.get(),
            .library = library.get(),
            .listeners = &listeners,
            .stage = &stage,
            .random = &random,
            .rows = writer.get(),
            .tokenLayer = [this] { return layer; },
            .dragLayer = dragLayer,
            .bounds =
                [] { return FollowBounds{.bottomBarY = kBarY, .bottomBarHeight = 100, .rightBarX = 2000}; },
            .pointer = [this] { return stage.mousePosition(); },
            .wobbleOn = [this] { return wobble; },
            .indicatorOn = [] { return true; },
            .nextZOrder = [this] { return zOrder++; },
            .fog = {.grid = [this] { return fogOn ? &fog : nullptr; },
                    .reveals =
                        [this](const QString& kind) {
                            // The role is read at each question, so it follows enterGame(), which
                            // runs after the constructor.
                            return games::revealsMap(
                                kind, 1,
                                play.open.isPlayer() ? games::Role::Player : games::Role::Cartographer);
                        },
                    .radius = [] { return 1; }},
            .showing = &shown});
        // Connected before any token moves, so the two lists hold the whole history of a test,
        // setup included.
        placing->visionShown.connect([this](MapPoint p, int) { shownAt.push_back(p); });
        placing->visionTaken.connect(
            [this](MapPoint p, const games::SquareSet& d) { takenAt.emplace_back(p, d); });
    }

    // A design of the user's own, stored as the token pages store it.
    std::int64_t design(const QString& kind, int tSize, const QString& name = "Wren") {
        // The number goes up before it is used, so the first design is 41 and designs holds the id
        // of the newest one. tSize is the stored number for the size: 0 goes with a bar token of
        // X1 and 1 with X2.
        const std::int64_t id = ++designs;
        db.insertDB(Db::User, 1, "Tokens",
                    {"id", "tokenName", "typeId", "tSize", "pColor", "iColor", "tIcon"},
                    {id, name, kind, tSize, 1, 2, "bow.png"});
        return id;
    }
    // The bar's copy of a design, as the token list makes it.
    stage::ClipPtr barToken(std::int64_t designId, const QString& kind, const QString& size = "X1",
                            const QString& name = "Wren") {
        // Neither the design id nor the size is checked against the Tokens table, so the caller
        // has to pass values that agree with design(). The copy goes into barItems, which is not
        // on the stage.
        TokenLook look;
        look.tSize = size;
        auto t = builder->makeToken({.look = look,
                                     .tokenName = name,
                                     .status = TokenStatus::BB,
                                     .dest = barItems,
                                     .dbID = designId,
                                     .which = kind,
                                     .tokenOwner = kUser});
        return t;
    }
    void enterGame(bool player, int fogMode = 0) {
        // Call this before placing tokens, since it decides whether their rows land in gameData.
        // It stays on the current map.
        play.open.setUse(net::MapUse::Game);
        play.open.selectGame(7);
        play.open.setRole(player ? core::Role::Player : core::Role::Cartographer);
        // The mode drives two switches: play.fog, which the token scene reads, and fogOn, which
        // gives the placing its grid. No square is lit here; a test that needs vision adds it to
        // fog itself.
        play.fog.chooseMode(fogMode);
        fogOn = fogMode != 0;
    }
    // A tap on the map at a point (map units: the token layer sits at the origin).
    void tapMap(QPointF at) {
        // The pointer moves first because the placing takes the square from the pointer's
        // position. A token must already have been chosen with clickBBTokenMap.
        stage.pointerMove(at);
        placing->addATokenToTheMap();
    }
    // Press on a placed token, move, release.
    void dragToken(const stage::ClipPtr& token, QPointF to) {
        // Pressing at the token's own position leaves no grab offset, so the drop point is exactly
        // the point given.
        stage.pointerMove({token->x(), token->y()});
        placing->moveTokenOnMap(token);
        stage.pointerMove(to);
        // Time passes so that the held copy catches up with the pointer before the release.
        driver.advance(20);
        stage.pointerUp(to);
    }
    std::vector<storage::Row> rows(const char* table) {
        // Only rows with blob 999 are returned, which the placed tokens carry. The sorting makes
        // indexes dependable: with a single owner, r[0] is the lowest id.
        return db.callDB(Db::User, table, "*", {"WHERE blob = 999 ORDER BY tokenOwner, id"});
    }
    std::vector<stage::ClipPtr> placed() const {
        // Tokens come in the layer's child order, so the indexes change when one is removed;
        // children without token info are left out.
        std::vector<stage::ClipPtr> out;
        for (const auto& c : layer->children())
            if (findTokenInfo(*c)) out.push_back(std::static_pointer_cast<stage::Clip>(c));
        return out;
    }
    // Valid only after something with a body was sent, as neither is checked.
    QJsonObject lastBody() const { return sent.back().body->toObject(); }

    // Declared before the database, so the database is destroyed first and its directory is
    // removed afterwards.
    QTemporaryDir dir;
    storage::Database db;
    // At 1000 high the stage contains the bar at y 900, while the right bar at x 2000 lies outside
    // its width of 1200.
    stage::Stage stage{QSize(1200, 1000)};
    stage::testing::StageDriver driver{stage};
    std::shared_ptr<stage::ClipLibrary> library;
    core::ListenerRegistry listeners;
    fws::SeededRandom random{3};
    TokenSettings settings;
    core::PlayState play;
    tiles::Brush brush;
    stage::ClipPtr layer = stage::Clip::make("tokens");
    stage::ClipPtr dragLayer = stage::Clip::make("tokenDragHolder");
    stage::ClipPtr barItems = stage::Clip::make("addedContent");
    std::unique_ptr<TokenBuilder> builder;
    std::unique_ptr<net::OutgoingQueue> queue;  // a game's token rows go in its game line
    std::unique_ptr<tiles::RowWriter> writer;
    Shown shown{*this};
    std::unique_ptr<TokenPlacing> placing;
    std::int64_t clockMs = 1000;
    // The first token gets 10 and later ones count up, well clear of the 4 that one test gives a
    // stored row by hand.
    std::int64_t zOrder = 10;
    std::int64_t designs = 40;
    bool wobble = false;
    bool fogOn = false;
    // The placing gets a pointer to this very object, so tests see its changes directly and can
    // also alter it in the middle of a drag.
    games::Visibility fog;

    std::vector<net::RestCall> sent;
    // The map's rows waiting in the queue, with their deletions.
    struct Waiting {
        // Rows and deletions are compared together, so a before and after check also notices a
        // deletion that slipped in.
        std::vector<storage::MapDataRow> rows;
        std::set<std::int64_t> deleted;
        bool operator==(const Waiting&) const = default;
    };
    Waiting waiting() const { return {queue->mapQueue(), queue->deletedMapRows(3)}; }
    std::vector<std::int64_t> removedHere;
    std::vector<MapPoint> shownAt;
    std::vector<std::pair<MapPoint, games::SquareSet>> takenAt;
    std::vector<QString> titles, diceTitles;
    int blockers = 0;
    QString question;
    std::function<void()> addAnother;
};

}  // namespace vellane::tokens::testing
