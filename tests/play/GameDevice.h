/*
 * Wires one player's whole game page over a Seat that the test supplies. The constructor builds
 * the token builder, the outgoing queue, the row writer, the placing and the game in that order,
 * because each is handed pointers or references to earlier ones. The map view comes later, when
 * the game asks for the gameActual page through the Showing calls. A test therefore runs open()
 * first, which waits for that page, and then place(), drag() and word(). Changes leave through the
 * seat's REST side, and the row writer's signals report them to the game's live changes.
 */
#pragma once

// One device's game page over a seat: the real map view built from its
// gameData, the placed tokens drawn and moved by the token code, and the
// game's live changes and fog drawn into them, as the application wires it.

#include "games/GameTable.h"

#include "core/events/ListenerRegistry.h"
#include "games/play/InGame.h"
#include "maps/view/MapView.h"
#include "net/OutgoingQueue.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/testing/Application.h"
#include "shell/Showing.h"
#include "tokens/TokenClip.h"
#include "tokens/placing/TokenPlacing.h"

namespace vellane::games::testing {

using tokens::TokenPlacing;

// One device's map page, tokens and game over a seat.
struct Device : shell::Showing {
    // The callbacks read game, view and play when they run, so they can be handed out here before
    // game and view exist. Inside them the seat is written this->seat, because the bare name would
    // mean the constructor's parameter, which they do not capture.
    explicit Device(Seat& seat, QSize size = {600, 1000}) : seat(seat), stage(size) {
        stage::testing::ensureApplication();
        // Being static, the clips are loaded once per process and shared by every Device, so a
        // test with several devices pays for the loading once.
        static auto shipped = stage::ClipLibrary::load(stage::ClipLibrary::defaultAssetsDir());
        library = shipped;
        // With the map content put in at index 0 by show(), the root's children run map, fog, held
        // token. A dragged token thus comes after the fog rather than under it.
        stage.root()->addChild(fogLayer);
        stage.root()->addChild(dragLayer);
        builder = std::make_unique<tokens::TokenBuilder>(
            *library, listeners, random, settings,
            [this] {
                // A new scene is filled in on each call, so a change of role, fog or game shows up
                // without building the builder again. Fog counts as on only when the device is in
                // a game and that game is fogged.
                return tokens::TokenScene{
                    .onMap = true,
                    .inGame = play.open.inGame(),
                    .fogOn = play.open.inGame() && play.fog.fogged(),
                    .realisticFog = realistic,
                    .cartographer = !play.open.isPlayer(),
                    .currentUser = this->seat.id,
                    .squareSeen = [this](QPointF at) { return game->tokenSeen(at, 1); }};
            },
            tokens::TokenHooks{.loadIcon = [](const QString&, std::function<void(const QImage&)> place) {
                // A plain white icon is handed back before loadIcon returns, so a token needs no
                // icon file or download and no test has to wait for one.
                QImage icon(72, 72, QImage::Format_ARGB32_Premultiplied);
                icon.fill(Qt::white);
                place(icon);
            }});
        queue = std::make_unique<net::OutgoingQueue>(
            seat.db,
            net::QueueContext{.now = [this] { return this->seat.now(); },
                              .send = [this](net::RestCall c) { this->seat.rest.restAPI(std::move(c)); },
                              .currentUser = [this] { return this->seat.id; },
                              .usingMapFor = [this] { return play.open.use(); },
                              .currentMapId = [this] { return play.open.mapId(); },
                              .currentGameId = [this] { return play.open.gameId(); }});
        // The writer holds the queue by reference and has its own way to the seat's REST side, so
        // the queue has to be built before it.
        rows = std::make_unique<tiles::RowWriter>(tiles::RowWriterContext{
            .db = seat.db,
            .queue = *queue,
            .send = [this](net::RestCall c) { this->seat.rest.restAPI(std::move(c)); },
            .currentUser = [this] { return this->seat.id; },
            .now = [this] { return this->seat.now(); }});
        // The live changes are told of a removal made on this device, with its time, so that an
        // answer still on its way does not bring the token back.
        rows->removing().connect(
            [this](const GameDataRow& r, std::int64_t at) { game->live().noteLocalRemoval(r, at); });
        // What was sent is passed along with the service's answer, so the live changes can match
        // the answer to the row it belongs to.
        rows->stored().connect([this](const QJsonObject& sent, const QByteArray& answer) {
            game->live().rowStored(sent, answer);
        });
        // The placing gets raw pointers from builder and rows, so both must exist by now. Before
        // the first map is shown, tokenLayer gives an empty pointer and nextZOrder gives 1;
        // afterwards both come from the current view. The bars are set at y 2000 and x 5000, well
        // outside the default 600 by 1000 stage, so a drop on an ordinary square does not meet
        // them.
        placing = std::make_unique<TokenPlacing>(tokens::PlacingContext{
            .db = &seat.db,
            .now = [this] { return this->seat.now(); },
            .play = &play,
            .currentUser = [this] { return this->seat.id; },
            .builder = builder.get(),
            .library = library.get(),
            .listeners = &listeners,
            .stage = &stage,
            .random = &random,
            .rows = rows.get(),
            .tokenLayer = [this] { return view ? view->layer("tokens") : stage::ClipPtr(); },
            .dragLayer = dragLayer,
            .bounds = [] { return tokens::FollowBounds{.bottomBarY = 2000, .rightBarX = 5000}; },
            .wobbleOn = [] { return true; },
            .indicatorOn = [] { return true; },
            .nextZOrder = [this] { return view ? view->engine().currTileZIndex++ : std::int64_t{1}; },
            .fog = {.grid = [this] { return game->fog().grid(); },
                    .reveals = [this](const QString& k) { return game->fog().reveals(k); },
                    .radius = [this] { return play.fog.radius(); }}});
        // The game borrows the placing and so is built last. By passing this as showing, its page
        // changes and messages arrive in the overrides below, where pages and messages record
        // them.
        game = std::make_unique<InGame>(
            InGameContext{.db = &seat.db,
                          .now = [this] { return this->seat.now(); },
                          .currentUser = [this] { return this->seat.id; },
                          .play = &play,
                          .send = [this](net::RestCall c) { this->seat.rest.restAPI(std::move(c)); },
                          .random = &random,
                          .placing = placing.get(),
                          .fogLayer = fogLayer,
                          .showing = this,
                          .realisticFog = [this] { return realistic; },
                          .area = [] { return QRectF(0, 0, 600, 1000); }});
        game->joining.connect([this] { ++inviteChecks; });
        // The signal also fires for titles that are not invitations; those are not counted.
        game->titleShown.connect([this](const storage::GameRecord&, bool invitation) {
            if (invitation) ++invitationsTapped;
        });
    }

    void showPage(vellane::core::PageKey key) override { show(key); }
    void showProgress(double f) override { onProgress(f); }
    // The callback is dropped without being run, so whatever would follow the user's closing of
    // the message does not happen here. The kept text is what ends the wait in open() when an
    // entry is turned down.
    void showMessage(const QString&, const QString& text, std::function<void()>) override {
        messages.push_back(text);
    }
    void showTitle(const QString&) override {}
    void showStrip(const QString&, const QString&) override {}
    void ask(const QString&, const QString&, std::function<void()>) override {}
    void raiseBlockers(const char*) override {}
    void lowerBlockers(const char*) override {}

    // Every page is recorded, but only gameActual builds a map. Asking for it again replaces the
    // view, which makes clips taken from the earlier view stale; look tokens up again with
    // tokenOnMap().
    void show(vellane::core::PageKey key) {
        pages.push_back(vellane::core::pageText(key));
        if (key != vellane::core::PageKey::gameActual) return;
        // The game must let go of the old view while it still exists, because the assignment below
        // destroys it.
        if (view) game->mapDropped(*view);
        // Map, game, centre and role are read from play at this moment, so they have to be set
        // before the page is asked for. Requests for tile art are left unanswered, so no tile
        // picture is delivered.
        view = std::make_unique<maps::MapView>(
            maps::MapViewOptions{.db = &seat.db,
                                 .scope = {.mapId = play.open.mapId(), .gameId = play.open.gameId()},
                                 .catalogue = &catalogue,
                                 .art = [](const QString&, std::function<void(const QImage&)>) {},
                                 .zoom = 1,
                                 .pan = {int(play.view.centre().x), int(play.view.centre().y)},
                                 .editor = seat.id,
                                 .host = !play.open.isPlayer(),
                                 .now = [this] { return seat.now(); }},
            maps::MapViewHooks{.drawToken =
                                   [this](const tiles::TileRow& row, stage::Clip& layer) {
                                       // A null token from the placing, meaning nothing was drawn,
                                       // is reported to the view as false.
                                       return placing->drawPlacedToken(row, layer) != nullptr;
                                   },
                               .squareAlpha = [this](MapPoint p) { return game->squareAlpha(p); },
                               .revealed = revealed});
        // The view is already stored in its member when it builds, so a callback that reads view
        // during the build finds the new one.
        view->build();
        game->mapBuilt(*view);
        // The content joins the stage between the two calls to the game: mapBuilt sees a finished
        // map that is not yet on the stage, mapShown one that is.
        stage.root()->addChildAt(view->content(), 0);
        game->mapShown(*view);
    }

    // Into the seat's game as its role gives, through the full download that
    // every entry ends in.
    void open(int fowType, int radius, int allyView) {
        // Game, map and role go in before the download, because show() reads them when the answer
        // leads to the map page. Setting the role later would build the view with the wrong host
        // flag.
        play.open.openGame(seat.gameId, seat.mapId);
        play.fog.take({.mode = fowType, .radius = radius, .allyView = allyView});
        play.open.setRole(seat.role);
        ASSERT_TRUE(game->syncGameData());
        // A message also ends the wait, so a refused entry fails on the next line with its text
        // instead of running into the time limit. A failed assertion leaves only open(); the
        // calling test goes on unless it checks for the failure.
        ASSERT_TRUE(waitUntil([&] { return pages.contains("game actual") || !messages.isEmpty(); }));
        ASSERT_TRUE(pages.contains("game actual")) << messages.join("; ").toStdString();
    }

    // The placed token of an owner and id on the map, or null.
    stage::ClipPtr tokenOnMap(std::int64_t owner, std::int64_t id) const {
        // Before the first map page there is no layer to search, and null is the answer then too.
        if (!view) return nullptr;
        // Children without token info are passed over, and both owner and id must match. The first
        // match wins.
        for (const auto& c : view->layer("tokens")->children())
            if (const auto* info = tokens::findTokenInfo(*c);
                info && info->tokenOwner == owner && info->id == id)
                return std::static_pointer_cast<stage::Clip>(c);
        return nullptr;
    }
    // A token of the bar laid on the map at a square, as its user lays it.
    void place(std::int64_t design, const QString& kind, MapPoint to) {
        tokens::TokenLook look;
        // The bar token gets no parent clip. It serves only as the design that the brush is loaded
        // with.
        auto bar = builder->makeToken({.look = look,
                                       .tokenName = seat.name,
                                       .status = tokens::TokenStatus::BB,
                                       .dbID = design,
                                       .which = kind});
        placing->clickBBTokenMap(bar);
        // Squares are given in map units and turned into stage points through the content, so the
        // tap lands right however the map is panned or zoomed.
        stage.pointerMove(view->content()->localToGlobal(QPointF(to.x, to.y)));
        placing->addATokenToTheMap();
        // Letting the brush go keeps a later step from laying a second token by accident.
        placing->forgetBrush();
    }
    // A press on a placed token, a drag, a release: onto a square, or onto
    // the bottom bar, which takes it off the map.
    static constexpr double kBarDrop = 1950;  // below the bar line of the placing's bounds
    // The map page must be open and the token not null. The pointer goes to the token's own
    // position before the press, so the grab offset is zero and the release point alone decides
    // the square.
    void drag(const stage::ClipPtr& token, std::optional<MapPoint> to) {
        const QPointF from = view->content()->localToGlobal(QPointF(token->x(), token->y()));
        stage.pointerMove(from);
        placing->moveTokenOnMap(token);
        // Without a target square the pointer keeps its x and goes down to y 1950, 50 above the
        // bottom bar's 2000.
        const QPointF drop =
            to ? view->content()->localToGlobal(QPointF(to->x, to->y)) : QPointF(from.x(), kBarDrop);
        // The halfway stop gives the drag a real movement before the release. From (300, 500) to
        // the bar it stops at (300, 1225).
        stage.pointerMove((from + drop) / 2);
        stage.pointerMove(drop);
        stage.pointerUp(drop);
    }

    // One stream word, its answers applied and the fades run out.
    void word() {
        // The tick starts the fetch and the wait lasts until no fetch is open, so a test that goes
        // on after word() sees the answers already applied.
        game->gameUpdateTimerTick();
        ASSERT_TRUE(waitUntil([&] { return !game->live().fetching(); }));
        settle();
    }
    static void settle() {
        // The condition never holds, so the wait runs its full 800 ms. That outlasts the two
        // thirds of a second a vision circle takes to fade.
        waitUntil([] { return false; }, std::chrono::milliseconds{800});
    }

    // Not owned: the seat has to outlive the device, since nearly every callback reads it.
    Seat& seat;
    core::PlayState play;
    stage::Stage stage;
    core::ListenerRegistry listeners;
    // The fixed seed makes the random choices repeat from run to run.
    fws::SeededRandom random{5};
    tokens::TokenSettings settings;
    std::shared_ptr<stage::ClipLibrary> library;
    tiles::TileCatalogue catalogue;
    stage::ClipPtr fogLayer = stage::Clip::make("fowOverlay");
    stage::ClipPtr dragLayer = stage::Clip::make("tokenDragHolder");
    // Members are destroyed in reverse order: view, game, placing, rows, queue, builder, and then
    // the layers and stage above. Each goes before the things it was given pointers to, so keep
    // this order when adding one.
    std::unique_ptr<tokens::TokenBuilder> builder;
    std::unique_ptr<net::OutgoingQueue> queue;
    std::unique_ptr<tiles::RowWriter> rows;
    std::unique_ptr<TokenPlacing> placing;
    std::unique_ptr<InGame> game;
    std::unique_ptr<maps::MapView> view;
    // Read through callbacks whenever the scene or the game asks, so a test can switch it after
    // construction.
    bool realistic = false;
    // What the fog shows this user, as the map page hands it to its overview map.
    std::function<bool(MapPoint)> revealed = [this](MapPoint p) { return game->revealed(p); };
    // Page names in the order shown, repeats included.
    QStringList pages;
    QStringList messages;
    std::function<void(double)> onProgress = [](double) {};  // the loading bar moved to a fraction
    int inviteChecks = 0, invitationsTapped = 0;             // the invitation count lowered; the slide tapped
};

}  // namespace vellane::games::testing
