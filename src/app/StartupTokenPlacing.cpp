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
#include "tokens/designer/TokenDesigner.h"
#include "tokens/designer/TokenPages.h"
#include "tokens/list/TokenList.h"
#include "tokens/placing/TokenPlacing.h"

#include <QDateTime>

namespace vellane {

namespace {

// The map view the token layer belongs to, followed through the map page.
struct TokenMapView {
    maps::MapView* view = nullptr;
};

// The placing's own builder: its tokens take the pointer as placed tokens do.
struct PlacingBuilder {
    fws::SeededRandom random{std::uint64_t(QDateTime::currentMSecsSinceEpoch())};
    tokens::TokenSettings settings;
    std::unique_ptr<tokens::TokenBuilder> builder;
};

}  // namespace

void Startup::buildTokenPlacing() {
    auto& sh = *shellParts_->shell;
    auto& accounts = *shellParts_->accounts;
    auto& play = *play_;
    auto& slot = play.make<TokenMapView>();
    auto& own = play.make<PlacingBuilder>();
    tokens::TokenPlacing* placing = nullptr;
    auto placingOf = [&play] { return play.tokenPlacing; };

    own.builder = std::make_unique<tokens::TokenBuilder>(
        stage::ClipLibrary::shared(), *registry_, own.random, own.settings,
        [this, &accounts, &sh] {
            const core::PlayState& p = play_->state;
            return tokens::TokenScene{.onMap = sh.pages().onMap(),
                                      .inGame = p.open.inGame(),
                                      .fogOn = p.open.inGame() && p.fog.fogged(),
                                      .realisticFog = accounts.session.options.realisticFOW,
                                      .cartographer = !p.open.isPlayer(),
                                      .currentUser = accounts.session.currentUser,
                                      .squareSeen = [this](QPointF at) {
                                          return !play_->inGame || play_->inGame->tokenSeen(at, 1);
                                      }};
        },
        tokens::TokenHooks{
            .loadIcon =
                [this](const QString& file, std::function<void(const QImage&)> place) {
                    if (services_->images)
                        services_->images->loadImg({.fileName = file, .place = std::move(place)});
                },
            .listTapOnMap = [placingOf](const stage::ClipPtr& t) { placingOf()->clickBBTokenMap(t); },
            .listPressOnMap = [placingOf](const stage::ClipPtr& t) { placingOf()->moveTokenFromBB(t); },
            .mapPress = [placingOf](const stage::ClipPtr& t) { placingOf()->moveTokenOnMap(t); },
            .justClickToken = [placingOf](const stage::ClipPtr& t) { placingOf()->justClickToken(t); }});

    auto layerPointer = [this] { return layers_->app->globalToLocal(stage_.mousePosition()); };
    // The token pages keep the one builder of token clips; without them the
    // placing makes its own.
    tokens::TokenBuilder* builder = play.tokenPages ? &play.tokenPages->builder() : own.builder.get();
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
                        return play_->inGame && play_->inGame->fog().reveals(kind);
                    },
                .radius = [this] { return play_->state.fog.radius(); }},
        .shell = &sh,
        .showing = &sh,
        .mapPage = play.mapPage,
        .switchtodice = &sh.pages().switchtodice});
    own.settings.useMaskingOn = accounts.session.options.useMaskingOn;
    play.tokenPlacing = placing;
    if (play.tokenPages) {
        auto& pages = *play.tokenPages;
        pages.mapHooks.squareSeen = [this](QPointF at) {
            return !play_->inGame || play_->inGame->tokenSeen(at, 1);
        };
        pages.listTappedOnMap.connect([placing](const stage::ClipPtr& t) { placing->clickBBTokenMap(t); });
        pages.listPressedOnMap.connect([placing](const stage::ClipPtr& t) { placing->moveTokenFromBB(t); });
        pages.placedPressed.connect([placing](const stage::ClipPtr& t) { placing->moveTokenOnMap(t); });
        pages.othersTapped.connect([placing](const stage::ClipPtr& t) { placing->justClickToken(t); });
        pages.list().designDeleted.connect([placing](std::int64_t design) { placing->removeDesign(design); });
        pages.designer().resaved.connect(
            [placing](std::int64_t design, const tokens::TokenLook& look, const QString& name,
                      const QString& desc) { placing->redrawDesign(design, look, name, desc); });
    }

    if (play.mapPage) {
        auto& page = *play.mapPage;
        page.viewHooks.drawToken = [placingOf](const tiles::TileRow& row, stage::Clip& layer) {
            return placingOf()->drawPlacedToken(row, layer) != nullptr;
        };
        page.viewBuilt.connect([&slot](maps::MapView& v) { slot.view = &v; });
        page.viewShown.connect([&slot](maps::MapView& v) { slot.view = &v; });
        page.viewDropped.connect([&slot, placingOf](maps::MapView& v) {
            if (slot.view != &v) return;
            placingOf()->reset();
            slot.view = nullptr;
        });
    }
}

}  // namespace vellane
