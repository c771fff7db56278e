/*
 * Builds the token placing and ties it by callbacks to the shell, the layers, the running game's
 * fog and the map page. The callbacks read session, layout and game state when they run, so a game
 * opened or closed later needs no rewiring. Presses on token clips go from a builder's hooks to
 * play.tokenPlacing, which answers through the PlacingScreen and PlacingContext it was given. The
 * map page's signals keep a shared TokenMapView on the current view, through which the token
 * layer, drag flag and z order are reached.
 */
#include "account/Accounts.h"
#include "app/Startup.h"
#include "app/StartupShell.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "games/play/InGame.h"
#include "maps/page/MapPage.h"
#include "net/ImageLoader.h"
#include "net/RestClient.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"
#include "shell/Shell.h"
#include "tiles/edit/TileEditing.h"
#include "tokens/designer/TokenPages.h"
#include "tokens/placing/TokenPlacing.h"

#include <QDateTime>

namespace vellane {

namespace {

// The map view the token layer belongs to, followed through the map page.
struct TokenMapView {
    // Null while no map view is current. The map page's signals, connected at the end of
    // buildTokenPlacing, set and clear it, and the callbacks that reach through it test it first.
    maps::MapView* view = nullptr;
    // Weak, so that it does not keep a removed marker alive: once the marker is gone, lock() gives
    // null and there is nothing to take away.
    std::weak_ptr<stage::DisplayObject> chosenMarker;  // "tPicker"
};

// The placing's own builder: its tokens take the pointer as placed tokens do.
struct PlacingBuilder {
    // random and settings stand before builder, which is given both: members are destroyed in
    // reverse order, so the builder goes first.
    fws::SeededRandom random{std::uint64_t(QDateTime::currentMSecsSinceEpoch())};
    tokens::TokenSettings settings;
    std::unique_ptr<tokens::TokenBuilder> builder;
};

}  // namespace

// Needs play.tiles to exist, since its brush is taken without a check. Token pages and the map
// page are hooked up if they are present at this moment. slot, own and the shell parts are
// captured by reference, so they have to stay at their addresses for as long as a callback can
// run.
void Startup::buildTokenPlacing() {
    auto& sh = *shellParts_->shell;
    auto& accounts = *shellParts_->accounts;
    auto& play = *play_;
    auto& slot = play.make<TokenMapView>();
    auto& own = play.make<PlacingBuilder>();
    tokens::TokenPlacing* placing = nullptr;
    // Looks the placing up at call time: the hooks below are made before it exists, and a pointer
    // copied now would not follow. In return, none of them may fire before play.tokenPlacing is
    // set.
    auto placingOf = [&play] { return play.tokenPlacing; };

    own.builder = std::make_unique<tokens::TokenBuilder>(
        stage::ClipLibrary::shared(), *registry_, own.random, own.settings,
        [this, &accounts, &sh] {
            const core::PlayState& p = play_->state;
            // Made anew on each call, so a change of role, page, option or fog counts from the
            // next call on.
            return tokens::TokenScene{.onMap = sh.pages().onMap(),
                                      .inGame = p.open.inGame(),
                                      .fogOn = p.open.inGame() && p.fog.fogged(),
                                      .realisticFog = accounts.session.options.realisticFOW,
                                      .cartographer = !p.open.isPlayer(),
                                      .currentUser = accounts.session.currentUser,
                                      .squareSeen = [this](QPointF at) {
                                          // Without a running game no fog hides a square, so it
                                          // counts as seen.
                                          return !play_->inGame || play_->inGame->tokenSeen(at, 1);
                                      }};
        },
        tokens::TokenHooks{
            .loadIcon =
                [this](const QString& file, std::function<void(const QImage&)> place) {
                    // Without an image loader the request is dropped and `place` is not called.
                    if (services_->images)
                        services_->images->loadImg({.fileName = file, .place = std::move(place)});
                },
            .listTapOnMap = [placingOf](const stage::ClipPtr& t) { placingOf()->clickBBTokenMap(t); },
            .listPressOnMap = [placingOf](const stage::ClipPtr& t) { placingOf()->moveTokenFromBB(t); },
            .mapPress = [placingOf](const stage::ClipPtr& t) { placingOf()->moveTokenOnMap(t); },
            .justClickToken = [placingOf](const stage::ClipPtr& t) { placingOf()->justClickToken(t); }});

    // The pointer in the app layer's coordinates rather than the stage's, read anew on each call.
    auto layerPointer = [this] { return layers_->app->globalToLocal(stage_.mousePosition()); };
    tokens::PlacingScreen screen{
        .title = [&sh](const QString& t) { sh.bottomBar().bbTitleSays(t); },
        .blockersOn = [&sh] { sh.blockers().hitBlockersOn("tokenPlacing"); },
        .blockersOff = [&sh] { sh.blockers().hitBlockersOff("tokenPlacing"); },
        .askAddAnother =
            [&sh](const QString& message, const std::function<void()>& addAnother) {
                sh.overlay().makeCancelOverlay({.btnTxt = tokens::kAddAnother});
                // The bar keeps the title it shows now. Its callback runs addAnother first and
                // closes the cancel overlay afterwards.
                sh.setUpBB(sh.bottomBar().titleShown(), "message", message, [&sh, addAnother] {
                    addAnother();
                    sh.overlay().clickCancelOverlay();
                });
            },
        .removeIndicator =
            [this, &sh](bool shown) {
                const stage::ClipPtr parchment = sh.bottomBar().parchment();
                if (!parchment) return;
                // The old indicator goes before anything else is decided, so repeated calls do not
                // stack two, and a call with `shown` false just removes it.
                if (auto old = parchment->find("dToken")) registry_->killChild(old);
                if (!shown || !stage::ClipLibrary::shared().has("DeleteTokenOffMapIndicator")) return;
                auto indicator = stage::ClipLibrary::make("DeleteTokenOffMapIndicator");
                indicator->setName("dToken");
                indicator->setAlpha(0.93);
                // Both switches are needed to let presses through to what lies beneath: one for
                // the clip itself, one for its children.
                indicator->setMouseEnabled(false);
                indicator->setMouseChildren(false);
                // The middle of the app's width, moved by the left alignment: a width of 1000 and
                // a leftAlign of -50 give 450.
                indicator->setX(layout_.appWidth / 2.0 + layout_.leftAlign());
                parchment->addChild(indicator);
            },
        .dragOutOfBar = [this] { play_->mapPage->tokenLayerOn("dragOutOfBar"); },
        .showDiceSets =
            [&sh](const QString& title, bool switchBar) {
                // With switchBar the bar is set up as the dice sets' page; without it just the
                // title changes.
                if (switchBar)
                    sh.setUpBB(title, "diceSetsBB", "", {});
                else
                    sh.bottomBar().bbTitleSays(title);
            },
        .barShowsDice =
            [&sh] { return sh.pages().mapModes().shows(net::MapUse::Game, core::PageKey::diceSetsBB); },
        .leaveDiceSets =
            [this, &sh] {
                // Leaving works by running the click of a right bar icon, RB_pc for a player and
                // RB_foe otherwise. An entry without a click is passed over, and with no match
                // nothing happens.
                const QString icon =
                    play_->state.open.isPlayer() ? QStringLiteral("RB_pc") : QStringLiteral("RB_foe");
                for (const auto& entry : sh.rightBar().rbIcons)
                    if (entry.icon == icon && entry.click) return entry.click();
            },
        .markChosen =
            [this, &slot](const stage::ClipPtr& chosen) {
                std::weak_ptr<stage::DisplayObject>& marker = slot.chosenMarker;
                // The old marker goes first, so at most one stands and a null `chosen` clears the
                // mark. A clip without a parent and grandparent gets none, because the marker is
                // added to the grandparent.
                if (auto m = marker.lock()) registry_->killChild(m);
                marker.reset();
                if (!chosen || !chosen->parent() || !chosen->parent()->parent()) return;
                if (!stage::ClipLibrary::shared().has("TilePicker")) return;
                auto picker = stage::ClipLibrary::make("TilePicker");
                picker->setName("tPicker");
                picker->setAlpha(0.85);
                picker->setMouseEnabled(false);
                picker->setMouseChildren(false);
                stage::Clip* items = chosen->parent();
                // The marker lies beside the item list, not in it, so the list's own offset is
                // added: an item at x 120 in a list at -40 puts it at 80.
                picker->setPosition(chosen->x() + items->x(), -5.5);
                items->parent()->addChild(picker);
                marker = picker;
            }};

    // The token pages keep the one builder of token clips; without them the
    // placing makes its own.
    tokens::TokenBuilder* builder = play.tokenPages ? &play.tokenPages->builder() : own.builder.get();
    // The context carries addresses and reference captures for state, brush, database, stage and
    // random, so their owners must outlive the placing. nextZOrder hands out the view engine's
    // counter and then raises it: at 7 it gives 7 and leaves 8. Without a view it gives 1.
    placing = &play.make<tokens::TokenPlacing>(tokens::PlacingContext{
        .db = &services_->database,
        .now = [] { return QDateTime::currentMSecsSinceEpoch(); },
        .play = &play.state,
        .brush = &play.tiles->brush(),
        .currentUser = [&accounts] { return accounts.session.currentUser; },
        .builder = builder,
        .library = &stage::ClipLibrary::shared(),
        .listeners = registry_.get(),
        .stage = &stage_,
        .random = &own.random,
        .rows = play.rows,
        .tokenLayer = [&slot] { return slot.view ? slot.view->layer("tokens") : stage::ClipPtr(); },
        .dragLayer = layers_->tokenDragHolder,
        .bounds =
            [this] {
                // Measured on each call, so the bounds follow a bar or ruler that has moved or
                // changed size since.
                const core::Layers& l = *layers_;
                return tokens::FollowBounds{.bottomBarY = l.bottomBar->y(),
                                            .bottomBarHeight = l.bottomBar->height(),
                                            .rightBarX = l.rightBar->x(),
                                            .rightBarWidth = l.rightBar->width(),
                                            .hRulerY = l.hRuler->y(),
                                            .hRulerHeight = l.hRuler->height(),
                                            .vRulerX = l.vRuler->x(),
                                            .vRulerWidth = l.vRuler->width()};
            },
        .pointer = layerPointer,
        .wobbleOn = [&accounts] { return accounts.session.options.tokenWobbleOn; },
        .indicatorOn = [&accounts] { return accounts.session.options.playerTokenIndicatorOn; },
        .draggingToken =
            [&slot](bool on) {
                if (slot.view) slot.view->movingAMapToken = on;
            },
        .nextZOrder = [&slot] { return slot.view ? slot.view->engine().currTileZIndex++ : std::int64_t{1}; },
        .fog = {.grid = [this] { return play_->inGame ? play_->inGame->fog().grid() : nullptr; },
                .reveals =
                    [this](const QString& kind) {
                        // These fog callbacks test for a running game each time they are called.
                        // Without one, grid is null, reveals says false, and shown, taken and
                        // lookAgain do nothing; radius comes from the play state and needs no
                        // game.
                        return play_->inGame && play_->inGame->fog().reveals(kind);
                    },
                .radius = [this] { return play_->state.fog.radius(); },
                .shown =
                    [this](tiles::MapPoint at, int size) {
                        if (play_->inGame) play_->inGame->fog().shown(at, size);
                    },
                .taken =
                    [this](tiles::MapPoint at, const games::SquareSet& darkened) {
                        if (play_->inGame) play_->inGame->fog().taken(at, darkened);
                    },
                .lookAgain =
                    [this](stage::Clip& token) {
                        if (play_->inGame) play_->inGame->fog().lookAgain(token);
                    }},
        .screen = std::move(screen),
        .switchtodice = &sh.pages().switchtodice});
    // Read once here, while wobbleOn and indicatorOn above ask the session whenever they are
    // called.
    own.settings.useMaskingOn = accounts.session.options.useMaskingOn;
    // From here on placingOf gives the placing. The map page's hooks below call it unchecked, so
    // this has to come first.
    play.tokenPlacing = placing;
    if (play.tokenPages) {
        auto& hooks = play.tokenPages->mapHooks;
        // The same four targets as in own.builder's hooks above. Keep both lists alike, so that
        // tokens react the same whichever builder made them.
        hooks.listTapOnMap = [placingOf](const stage::ClipPtr& t) { placingOf()->clickBBTokenMap(t); };
        hooks.listPressOnMap = [placingOf](const stage::ClipPtr& t) { placingOf()->moveTokenFromBB(t); };
        hooks.mapPress = [placingOf](const stage::ClipPtr& t) { placingOf()->moveTokenOnMap(t); };
        hooks.justClickToken = [placingOf](const stage::ClipPtr& t) { placingOf()->justClickToken(t); };
        hooks.squareSeen = [this](QPointF at) { return !play_->inGame || play_->inGame->tokenSeen(at, 1); };
        hooks.removeFromMap = [placingOf](std::int64_t design) { placingOf()->removeDesign(design); };
        hooks.redrawPlaced = [placingOf](std::int64_t design, const tokens::TokenLook& look,
                                         const QString& name, const QString& desc) {
            placingOf()->redrawDesign(design, look, name, desc);
        };
    }

    if (play.mapPage) {
        auto& page = *play.mapPage;
        // The page hears true when drawPlacedToken gave a clip and false when it gave null.
        page.viewHooks.drawToken = [placingOf](const tiles::TileRow& row, stage::Clip& layer) {
            return placingOf()->drawPlacedToken(row, layer) != nullptr;
        };
        // Building and showing both set the slot, so the latest view wins, whether just made or
        // shown again.
        page.viewBuilt.connect([&slot](maps::MapView& v) { slot.view = &v; });
        page.viewShown.connect([&slot](maps::MapView& v) { slot.view = &v; });
        page.viewDropped.connect([&slot, placingOf](maps::MapView& v) {
            // A view may be dropped after its successor has taken the slot: with the slot on B,
            // dropping A must not reset the placing.
            if (slot.view != &v) return;
            // Reset before the slot is cleared: the placing reaches the token layer and the view's
            // drag flag through the slot and would find neither afterwards.
            placingOf()->reset();
            slot.view = nullptr;
        });
    }
}

}  // namespace vellane
