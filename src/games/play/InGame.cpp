/*
 * Takes a player or a host into a game and then keeps its map, fog and tokens in step with live
 * changes. A player passes through enterGame, the title page and joinGameActual; a host starts at
 * enterAsHost, and both meet in syncGameData, whose download ends in buildMap. The map page then
 * reports back through mapBuilt and mapShown, while frame paints the fog. The fog is rebuilt
 * lazily: fogStale_ marks it old and ensureFog renews it before the next use. Live rows come in
 * through the hooks of liveView, which draw or fade single clips.
 */
#include "games/play/InGame.h"

#include "FWS/Random.h"
#include "games/play/LeavingClip.h"
#include "games/rules/GameOptions.h"
#include "maps/view/MapView.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"
#include "shell/PageTable.h"
#include "storage/Text.h"
#include "tiles/rules/TileCodes.h"
#include "tokens/TokenClip.h"
#include "tokens/placing/TokenPlacing.h"

#include <QJsonObject>

namespace vellane::games {

using storage::GameDataRow;

namespace {

constexpr double kUpdateFadeSeconds = 0.5;  // updateTokenFadeTime

// Without a random source the first entry is taken. The list must not be empty, and the reference
// lasts no longer than the list.
template <class List>
const QString& pick(fws::RandomSource* random, const List& list) {
    return list[random ? fws::pickIndex(*random, int(list.size())) : 0];
}

}  // namespace

// A missing token id or owner becomes 0. The token functions below compare owners by the same
// rule, so the two must stay alike.
tiles::TileRow tileRowOf(const GameDataRow& r) {
    tiles::TileRow t;
    t.id = r.id;
    t.mapId = r.mapId;
    t.gameId = r.gameId;
    t.XX = int(r.XX);
    t.YY = int(r.YY);
    t.tileName = r.tileName;
    t.zOrder = r.zOrder;
    t.blob = int(r.blob);
    t.rotationInt = int(r.rotationInt);
    t.whichTile = int(r.whichTile);
    t.tType = r.tType;
    t.mapObjectType = r.mapObjectType;
    t.tokenId = r.tokenId.value_or(0);
    t.tokenOwner = r.tokenOwner.value_or(0);
    t.lastModified = r.lastModified;
    return t;
}

// Whatever is neither area nor edge lands on the object layer.
tiles::Layer layerOfBlob(std::int64_t blob) {
    const auto kind = tiles::tileKindFromInt(blob);
    return kind == tiles::TileKind::Area   ? tiles::Layer::Area
           : kind == tiles::TileKind::Edge ? tiles::Layer::Edge
                                           : tiles::Layer::Object;
}

InGame::InGame(InGameContext context) : ctx_(std::move(context)), fog_(ctx_.scheduler) {
    // The painter keeps a reference to the overlay inside fog_, so fog_ has to exist before it and
    // outlast it.
    painter_ = std::make_unique<FogPainter>(ctx_.fogLayer, fog_.overlay());
    // The hooks capture this object and read the play state when called, so they follow a change
    // of game without being set again.
    download_ = std::make_unique<GameDownload>(
        *ctx_.db,
        DownloadContext{.now = ctx_.now,
                        .send = ctx_.send,
                        .currentUser = ctx_.currentUser,
                        .currentGameId = [this] { return ctx_.play->open.gameId(); },
                        .scheduler = ctx_.scheduler},
        DownloadHooks{.stopInactivity = [this] { core::callHook(ctx_.screen.stopInactivity); },
                      .restartInactivity = [this] { core::callHook(ctx_.screen.restartInactivity); },
                      .loadingOn = [this] { core::callHook(ctx_.screen.loadingOn); },
                      .progress = [this](double f) { core::callHook(ctx_.screen.progress, f); },
                      .loadingOff = [this] { core::callHook(ctx_.screen.loadingOff); },
                      .buildMap = [this] { buildMap(); },
                      .failed = [this](const QString& m) { downloadFailed(m); }});
    // The grid is handed over as a function because it comes and goes: grid gives null while the
    // fog is off.
    live_ = std::make_unique<LiveGameSync>(
        *ctx_.db,
        LiveContext{.now = ctx_.now,
                    .send = ctx_.send,
                    .currentUser = ctx_.currentUser,
                    .currentGameId = [this] { return ctx_.play->open.shownGameId(); },
                    .currentMapId = [this] { return ctx_.play->open.mapId(); },
                    .flushStoredGameQueue = ctx_.flushStoredGameQueue,
                    .fog = [this] { return fog_.grid(); },
                    .fogSettings = [this] { return ctx_.play->fog.settings(); },
                    .role = [this] { return role(); },
                    .heldToken = [this]() -> std::optional<PlacementKey> {
                        if (!ctx_.placing) return std::nullopt;
                        const auto held = ctx_.placing->heldPlacement();
                        if (!held) return std::nullopt;
                        return PlacementKey{held->id, held->owner};
                    },
                    .scheduler = ctx_.scheduler},
        liveView());
}

InGame::~InGame() {
    *alive_ = false;
}

Role InGame::role() const {
    return ctx_.play->open.isPlayer() ? Role::Player : Role::Cartographer;
}

// Taken afresh at each call, so a changed option or zoom reaches the fog the next time it is
// rebuilt or activated.
FogFacts InGame::fogFacts() const {
    const core::PlayState& p = *ctx_.play;
    return {.inGame = p.open.inGame(),
            .gameId = p.open.gameId(),
            .mapId = p.open.mapId(),
            .settings = p.fog.settings(),
            .role = role(),
            .realistic = core::callHook(ctx_.screen.realisticFog),
            .mapZoom = p.view.zoom(),
            .zooming = p.view.zooming()};
}

// The visibility belongs to the map the view builds: it is made afresh
// before the first square asks for its alpha.
void InGame::ensureFog() {
    // Squares ask for their alpha one by one; the flag makes the first of them pay for the
    // database read and lets the others pass.
    if (!fogStale_) return;
    fogStale_ = false;
    fog_.rebuild(*ctx_.db, fogFacts());
}

// --- the way in ---------------------------------------------------------

void InGame::applyRecordToState(const storage::GameRecord& r) {
    core::PlayState& p = *ctx_.play;
    p.open.selectGame(r.id);
    p.open.describeGame(storage::unDBizeText(r.gameName), r.ownerId);
    p.view.openAt({r.mapPanX, r.mapPanY}, int(r.lastZoom));
    // rebuild gets its mode, radius and ally view from here by way of fogFacts, so they must be
    // set before a map is built.
    p.fog.take({.mode = r.fowType, .radius = r.fowRadius, .allyView = r.allyView});
}

// A hook added to the screen has to be named here too, or leaving it unset goes unreported.
void InGameScreen::listUnset(core::UnsetHooks& unset) const {
    VELLANE_NEED_HOOKS(unset, "InGameScreen", setUpPage, pageEntry, content, goBack, loadingOn, progress,
                       loadingOff, message, offerBlockFog, stopInactivity, restartInactivity, widescreen,
                       categoryName, commonFriend, inviteCheck, invitationTapped, resetChat, checkChat,
                       gameOpened, startGameBar, realisticFog, setRealisticFog, area);
}

void InGameContext::listUnset(core::UnsetHooks& unset) const {
    VELLANE_NEED_HOOKS(unset, "InGameContext", db, now, currentUser, play, send, random, placing, fogLayer,
                       flushStoredGameQueue);
    screen.listUnset(unset);
}

void InGame::listUnset(core::UnsetHooks& unset) const {
    ctx_.listUnset(unset);
    download_->hooks().listUnset(unset);
    live_->context().listUnset(unset);
}

void InGame::enterGame(const storage::GameRecord& record, bool invitation) {
    core::callHook(ctx_.screen.commonFriend, record.ownerName);
    // Kept for the title page and for joinGameActual, both of which do nothing without it.
    entering_ = record;
    applyRecordToState(record);
    const QString ws = core::callHook(ctx_.screen.widescreen) ? QStringLiteral("ws") : QStringLiteral("pg");
    // A fogged game gets the black page. Without fog the stored colour is used: in widescreen,
    // colour 3 gives "Blank_wsNoVignette_3", and a missing colour counts as 1.
    if (shell::PageEntry* game = core::callHook(ctx_.screen.pageEntry, core::PageKey::gameActual))
        game->page = record.fowType != 0 ? "Blank_" + ws + "NoVignette_Black"
                                         : "Blank_" + ws + "NoVignette_" +
                                               QString::number(record.currentBackgroundColor.value_or(1));
    if (shell::PageEntry* title = core::callHook(ctx_.screen.pageEntry, core::PageKey::gameTitlePage)) {
        title->bbTitle = ctx_.play->open.gameName();
        const QString category = core::callHook(ctx_.screen.categoryName, int(record.category.value_or(0)));
        title->page = (core::callHook(ctx_.screen.widescreen) ? "WS_" : "PG_") + category;
        title->bbMessage = pick(ctx_.random, gameTitleQuotes());
    }
    // The page entries and the game's name must be filled in by now, since the page is set up from
    // them.
    core::callHook(ctx_.screen.setUpPage, core::PageKey::gameTitlePage);
    if (invitation) core::callHook(ctx_.screen.invitationTapped);
    core::callHook(ctx_.screen.checkChat);
}

void InGame::setUpGameTitlePage() {
    const stage::ClipPtr content = core::callHook(ctx_.screen.content);
    if (!content || !entering_) return;
    QString description = storage::unDBizeText(entering_->description);
    // A description of nothing but spaces counts as empty and is replaced by one of the defaults.
    if (description.trimmed().isEmpty()) description = pick(ctx_.random, defaultGameDescriptions());
    const TitleText text = titlePageText(description);
    if (auto txt = content->field("txt")) txt->setText(text.letterClass.isEmpty() ? description : text.rest);
    if (auto holder = content->child("illumination");
        holder && !text.letterClass.isEmpty() &&
        stage::ClipLibrary::shared().has(text.letterClass.toStdString())) {
        holder->removeChildren();
        holder->addChild(stage::ClipLibrary::make(text.letterClass.toStdString()));
    }
    // Measured after the text is set, because the height depends on it. With text 200 high at y
    // 100 and the line at y 120, the line becomes 200 - 20 + 10 = 190 high; it is never shorter
    // than 10.
    if (auto line = content->find("descLine"); line)
        if (auto txt = content->field("txt"))
            line->setHeight(std::max(10.0, txt->textHeight() - (line->y() - txt->y()) + 10));
    if (auto back = content->find("back_btn"))
        back->addEventListener(stage::EventType::Click,
                               stage::Handler([this] { core::callHook(ctx_.screen.goBack); }));
    if (auto enter = content->find("enter_btn")) {
        // The cast is unchecked, so enter_btn has to be a Clip.
        if (auto caption = std::static_pointer_cast<stage::Clip>(enter)->field("txt"))
            caption->setText(QStringLiteral("Enter"));
        enter->addEventListener(stage::EventType::Click, stage::Handler([this] { joinGameActual(); }));
    }
}

void InGame::joinGameActual() {
    if (!entering_) return;
    core::PlayState& p = *ctx_.play;
    enteringGame_ = true;
    core::callHook(ctx_.screen.inviteCheck);
    p.open.setRole(core::Role::Player);
    core::callHook(ctx_.screen.startGameBar, false);
    // Copied, because entering_ may be reset or replaced before the reply arrives.
    const storage::GameRecord record = *entering_;
    const std::int64_t user = ctx_.currentUser();
    std::weak_ptr<bool> alive = alive_;
    // The request leaves the loading overlay alone, so it is switched by hand: on below, off on
    // failure, and by the download's hooks after a success.
    ctx_.send({.method = net::Put,
               .page = QStringLiteral("accounts/%1/games/%2").arg(user).arg(record.id),
               .success =
                   [this, alive, record](const net::RestReply&) {
                       if (auto a = alive.lock(); !a || !*a) return;
                       core::PlayState& p = *ctx_.play;
                       core::callHook(ctx_.screen.gameOpened);
                       core::callHook(ctx_.screen.resetChat);
                       // The game must be open before syncGameData, as the download asks the play
                       // state which game it is for.
                       p.open.openGame(record.id, record.mapId);
                       const std::int64_t now = ctx_.now();
                       // The local row is written before the download begins, with one reading of
                       // the clock for both times.
                       writeLocalGame(*ctx_.db, now, LocalGameRow::fromRecord(record, now));
                       syncGameData();
                   },
               .body = QJsonValue(QJsonObject{{"accept", true}}),
               .fail =
                   [this, alive](const net::RestFailure&) {
                       if (auto a = alive.lock(); !a || !*a) return;
                       // Nothing was opened: the title page stays, and says so.
                       enteringGame_ = false;
                       core::callHook(ctx_.screen.loadingOff);
                       core::callHook(ctx_.screen.message, ctx_.play->open.gameName(),
                                      QStringLiteral("The game could not be joined just now. Tap Enter to "
                                                     "try again."),
                                      std::function<void()>{});
                   },
               .loadingOverlay = false,
               .turnLoadingOff = false,
               .tag = QStringLiteral("acceptGame")});
    core::callHook(ctx_.screen.loadingOn);
}

// The common road for joining, hosting, trying again and switching the fog. The live sync is reset
// first, so that nothing it held from before meets the rows about to be downloaded.
bool InGame::syncGameData() {
    core::callHook(ctx_.screen.gameOpened);
    core::callHook(ctx_.screen.checkChat);
    live_->reset();
    return download_->syncGameData(true, true);
}

// There is no title page and no request to accept. The fog settings are not touched here: they
// stay as the play state has them.
void InGame::enterAsHost(const EnteredGame& game) {
    core::PlayState& p = *ctx_.play;
    p.open.hostGame(game.gameId, game.mapId);
    p.view.openAt({game.mapPanX, game.mapPanY}, int(game.lastZoom));
    core::callHook(ctx_.screen.startGameBar, true);
    syncGameData();
}

void InGame::downloadFailed(const QString& message) {
    // The wiped game is not opened: its next rows would overwrite real ones.
    enteringGame_ = false;
    core::callHook(ctx_.screen.loadingOff);
    // The function passed along starts the download again for the game that is still open.
    core::callHook(ctx_.screen.message, ctx_.play->open.gameName(), message, [this] { syncGameData(); });
}

void InGame::buildMap() {
    core::PlayState& p = *ctx_.play;
    p.open.setUse(net::MapUse::Game);
    // Entering again builds the page again, from the rows just downloaded.
    p.open.requestRebuild();
    // Marked before the page is set up, because building it asks for the alphas of its squares.
    fogStale_ = true;
    if (ctx_.placing) ctx_.placing->reset();
    core::callHook(ctx_.screen.setUpPage, core::PageKey::gameActual);
}

// --- the map page ---------------------------------------------------------

void InGame::mapBuilt(maps::MapView& view) {
    // Outside a game the fog is forgotten, and the view with it; mapShown hands the view over
    // again. Inside one, the grid has to be fresh before the tiles are dimmed by it.
    view_ = &view;
    fog_.setView(&view);
    if (!ctx_.play->open.inGame()) {
        fog_.forget();
        return;
    }
    ensureFog();
    fog_.dimBuiltView();
}

// Also serves a view that was kept and not built again, which is why the view is set here once
// more and ensureFog is repeated.
void InGame::mapShown(maps::MapView& view) {
    view_ = &view;
    fog_.setView(&view);
    enteringGame_ = false;
    if (ctx_.play->open.inGame()) {
        ensureFog();
        fog_.activate(fogFacts());
        // The overlay takes the map's present position, or the circles would stand where an
        // earlier pan left them.
        fog_.overlay().follow(QPointF(view.content()->x(), view.content()->y()));
    } else {
        fog_.deactivate(true);
    }
    painter_->setArea(core::callHook(ctx_.screen.area));
    // Drawn at once, after the area is set, without asking whether anything changed. The painter
    // runs on the steady clock and watch_ on the context's clock, so their times must not be
    // mixed.
    painter_->repaint(std::chrono::steady_clock::now());
    watch_.start(ctx_.now());
    watching_ = true;
}

void InGame::mapDropped(maps::MapView& view) {
    // A view dropped after another has taken its place must not take the new one away.
    if (view_ != &view) return;
    view_ = nullptr;
    fog_.setView(nullptr);
    fogStale_ = true;
}

void InGame::mapMoved(QPointF contentPos) {
    fog_.overlay().follow(contentPos);
}

void InGame::pageLeft() {
    watching_ = false;
    // Not instant, so the circles can fade; with no circles there is nothing to take off.
    if (!fog_.overlay().circles().empty()) fog_.deactivate(false);
}

void InGame::frame() {
    // Painted before the watching test, so the fog still moves on after pageLeft has started
    // taking it away.
    painter_->paint(std::chrono::steady_clock::now());
    if (!watching_) return;
    const core::PlayState& p = *ctx_.play;
    const bool offer = watch_.onFrame(ctx_.now(), {.inGame = p.open.inGame(),
                                                   .fogged = p.fog.fogged(),
                                                   .realisticFog = core::callHook(ctx_.screen.realisticFog)});
    if (offer) core::callHook(ctx_.screen.offerBlockFog, [this] { clickSwitchFOW(); });
}

// Outside a game the answer is full alpha, and the fog is left unbuilt.
double InGame::squareAlpha(MapPoint square) {
    if (!ctx_.play->open.inGame()) return 1.0;
    ensureFog();
    return fog_.squareAlpha(square);
}

bool InGame::revealed(MapPoint square) {
    if (!ctx_.play->open.inGame()) return true;
    ensureFog();
    return fog_.revealed(square);
}

std::int64_t InGame::openGameId() const {
    return view_ && ctx_.play->open.shownGameId();
}

bool InGame::tokenSeen(QPointF display, int sizeNumber) {
    if (!ctx_.play->open.inGame()) return true;
    ensureFog();
    return fog_.tokenSeen(display, sizeNumber);
}

void InGame::clickSwitchFOW() {
    core::PlayState& p = *ctx_.play;
    // Read before forgetBuilt changes the play state.
    const bool onGamePage = view_ && p.open.inGame();
    core::callHook(ctx_.screen.setRealisticFog, false);
    p.open.forgetBuilt();
    // The old map is made invisible at once, as it was drawn for the other fog. Away from the game
    // page no download starts, and the stale mark is enough for the next build.
    if (view_) view_->content()->setAlpha(0);
    fogStale_ = true;
    if (onGamePage) syncGameData();
}

// Both syncs are stopped and the fog emptied before the entry and view are let go. fogStale_ stays
// set, so the next game cannot use this one's grid.
void InGame::reset() {
    live_->reset();
    download_->reset();
    fog_.forget();
    entering_.reset();
    enteringGame_ = false;
    view_ = nullptr;
    watching_ = false;
    fogStale_ = true;
}

// --- live changes drawn ---------------------------------------------------

LiveViewHooks InGame::liveView() {
    return {.tileAdded = [this](const GameDataRow& r) { drawLiveTile(r); },
            .tileRemoved = [this](const GameDataRow& r) { undrawLiveTile(r); },
            .tokenAdded = [this](const TokenPlacement& p) { drawLiveToken(p); },
            .tokenMoved =
                [this](const TokenPlacement& from, const TokenPlacement& to) {
                    // The old clip is removed or marked as leaving before the new one is drawn, so
                    // drawLiveToken does not take it for a duplicate and cut its fade short.
                    undrawLiveToken(from);
                    drawLiveToken(to);
                },
            .tokenRemoved = [this](const TokenPlacement& p) { undrawLiveToken(p); },
            .fogChanged = [this](const FogDelta& d) { fog_.changed(d); },
            .endDrag =
                [this] {
                    if (ctx_.placing) ctx_.placing->clearTokenHolder();
                },
            .settled = [] {}};
}

// The edges of the bounds belong to the window. Without a view the answer is false, and the tile
// functions rely on that before they use view_.
bool InGame::inWindow(MapPoint p) const {
    if (!view_) return false;
    const auto& b = view_->bounds();
    return p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY;
}

// A square forgets a tile of the given zOrder, as the tile engine would.
static void forgetTile(tiles::SquareRecord* sq, std::int64_t z) {
    // A null square is accepted, so the result of find can be passed straight in. Edges sit in
    // fixed slots, which are emptied and not erased.
    if (!sq) return;
    auto drop = [&](tiles::TileStack& stack) {
        std::erase_if(stack, [&](const tiles::PlacedTile& t) { return t.zOrder == z; });
    };
    drop(sq->blob);
    drop(sq->indiv);
    for (auto& slot : sq->edge)
        if (slot && slot->zOrder == z) slot.reset();
}

void InGame::drawLiveTile(const GameDataRow& row) {
    // inWindow comes first because it also answers for a missing view. A row of another map is
    // ignored even if its square lies within the bounds.
    if (!inWindow({int(row.XX), int(row.YY)}) || row.mapId != ctx_.play->open.mapId()) return;
    // A row is drawn once: a clip the page still shows for it goes first.
    const tiles::Layer layer = layerOfBlob(row.blob);
    // A clip already leaving is passed over: its square has forgotten the tile, and its own fade
    // will clear it up.
    if (auto shown = view_->clips().clipOf(layer, row.zOrder); shown && !isLeaving(*shown)) {
        forgetTile(view_->squares().find({int(row.XX), int(row.YY)}), row.zOrder);
        view_->clips().remove(layer, row.zOrder);
    }
    view_->engine().placeTile(tileRowOf(row));
    view_->applyScene();
    // Looked up only after applyScene, since the clip from before may have been removed above.
    auto clip = view_->clips().clipOf(layerOfBlob(row.blob), row.zOrder);
    if (!clip) return;
    const double target = fog_.tileAlpha({int(row.XX), int(row.YY)});
    clip->setAlpha(0);
    // A square whose alpha is 0 keeps the new tile at 0; fadeNotes brings it up when the square is
    // lit.
    if (target > 0)
        stage::tween(clip, {{stage::TweenProperty::Alpha, target}}, {.seconds = kUpdateFadeSeconds});
}

void InGame::undrawLiveTile(const GameDataRow& row) {
    const MapPoint at{int(row.XX), int(row.YY)};
    if (!inWindow(at)) return;
    const tiles::Layer layer = layerOfBlob(row.blob);
    auto clip = view_->clips().clipOf(layer, row.zOrder);
    // markLeaving refuses a clip that is leaving already, so a removal told twice starts one fade.
    if (!clip || !markLeaving(*clip)) return;
    // The square forgets the tile at once.
    forgetTile(view_->squares().find(at), row.zOrder);
    // Kept for comparison: the callback uses this pointer only while it is still the current view,
    // as the page may have been rebuilt during the fade.
    maps::MapView* view = view_;
    std::weak_ptr<bool> alive = alive_;
    const std::int64_t z = row.zOrder;
    stage::tween(clip, {{stage::TweenProperty::Alpha, 0}},
                 {.seconds = kUpdateFadeSeconds, .onComplete = [this, alive, view, layer, z, clip] {
                      if (auto a = alive.lock(); !a || !*a || view_ != view) return;
                      // A new tile may have taken the same zOrder meanwhile, and it must not be
                      // removed in place of the old one.
                      if (view->clips().clipOf(layer, z) == clip) view->clips().remove(layer, z);
                  }});
}

void InGame::drawLiveToken(const TokenPlacement& p) {
    if (!view_ || !ctx_.placing || p.row.mapId != ctx_.play->open.mapId()) return;
    if (!inWindow(p.position())) return;  // its vision is already the model's
    auto layer = view_->layer("tokens");
    if (!layer) return;
    // A placement is drawn once: a clip the page still shows for it goes first.
    const auto children = layer->children();
    for (const auto& child : children)
        if (const auto* info = tokens::findTokenInfo(*child);
            info && info->id == p.row.id && info->tokenOwner == p.row.tokenOwner.value_or(0) &&
            !isLeaving(*child))
            child->removeFromParent();
    auto clip = ctx_.placing->drawPlacedToken(tileRowOf(p.row), *layer);
    if (!clip) return;
    // The clip must carry its token info here; the pointer is used without a test.
    const int size = sizeNumberOf(tokens::findTokenInfo(*clip)->look.tSize);
    double target = 1;
    // A token that reveals the map is shown even where the grid is dark. Any other on unseen
    // squares stays at alpha 0, present but not visible, until a fade lifts it.
    if (fog_.blockFog() && !fog_.reveals(p.row.mapObjectType) &&
        !fog_.tokenSeen({clip->x(), clip->y()}, size))
        target = 0;
    clip->setVisible(true);
    clip->setAlpha(0);
    if (target > 0)
        stage::tween(clip, {{stage::TweenProperty::Alpha, target}}, {.seconds = kUpdateFadeSeconds});
}

void InGame::undrawLiveToken(const TokenPlacement& p) {
    if (!view_) return;
    auto layer = view_->layer("tokens");
    if (!layer) return;
    for (const auto& child : layer->children()) {
        const auto* info = tokens::findTokenInfo(*child);
        // Id and owner must both match, since the id alone does not name a placement. A missing
        // owner counts as 0.
        if (!info || info->id != p.row.id || info->tokenOwner != p.row.tokenOwner.value_or(0)) continue;
        // The search goes on past a leaving clip, because a newer one for the same placement may
        // follow it in the layer.
        if (!markLeaving(*child)) continue;
        std::weak_ptr<stage::DisplayObject> weak = child;
        // While the fog is on, a revealing token goes at once, without a fade. The return must
        // follow directly, as the list being walked has just changed.
        if (fog_.on() && fog_.reveals(p.row.mapObjectType)) {
            child->removeFromParent();
            return;
        }
        stage::tween(child, {{stage::TweenProperty::Alpha, 0}},
                     {.seconds = kUpdateFadeSeconds, .onComplete = [weak] {
                          if (auto c = weak.lock()) c->removeFromParent();
                      }});
        return;
    }
}

}  // namespace vellane::games
