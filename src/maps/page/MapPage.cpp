/*
 * Shows the open map or game as a page, either by building a new view of it or by bringing the
 * built one back to the top. setUpMapActual makes that choice; a fresh build clears the old view
 * at once and makes the new one a clock turn later, in buildView and then finishBuild. The lock,
 * rulers, overview map and zoom affect each other through signals, connected in the constructor
 * for the lasting parts and in makeZoom for each new zoom. Changes of level go into the shared
 * play state first and come back here through buildOutTheMap and the shell's page set-up. Replaced
 * views are kept in retiring_ until their pages have gone.
 */
#include "maps/page/MapPage.h"

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "maps/room/MapLibraryRules.h"
#include "platform/stage/Clock.h"
#include "platform/stage/Stage.h"
#include "platform/stage/Tween.h"
#include "shell/Random.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "storage/Database.h"
#include "storage/Text.h"

namespace vellane::maps {

using stage::Ease;
using stage::TweenProperty;
using storage::Db;

namespace {

// In seconds, as the tweens take it; both the new page's rise and the old page's fall use it, so
// they end together.
constexpr double kPageFade = shell::Pages::pageFadeInTime / 24;

long long bound(qint64 v) {
    return static_cast<long long>(v);
}

}  // namespace

// ctx_ is declared before the parts and so is filled when their initialisers read it. The lambdas
// given to them capture this, which holds because the page can be neither copied nor moved.
MapPage::MapPage(MapPageContext context)
    : ctx_(std::move(context)),
      lock_({.layers = ctx_.layers, .layout = ctx_.layout, .shell = ctx_.shell}),
      furniture_(ctx_.layers, ctx_.layout, ctx_.shell.blockers()),
      overview_(
          {.stage = ctx_.stage,
           .layers = ctx_.layers,
           .layout = ctx_.layout,
           .shell = ctx_.shell,
           .db = ctx_.db,
           .state = ctx_.state,
           .colours = [this]() -> const std::map<QString, storage::OverviewMark>& {
               // The hook returns a reference, so the empty answer has to outlive the call. Both
               // arms of the choice are const lvalues, so no temporary map is made.
               static const std::map<QString, storage::OverviewMark> kNone;
               return ctx_.overviewColours ? ctx_.overviewColours() : kNone;
           },
           .icons = ctx_.icons,
           .useMaskingOn = [this] { return core::callHook(ctx_.options).useMaskingOn; },
           .now = ctx_.now,
           .revealed = [this](tiles::MapPoint p) { return !viewHooks.revealed || viewHooks.revealed(p); },
           .sextant = [this] { return furniture_.sextant(); },
           .tutorials = ctx_.tutorials}) {
    // Engaging the lock also stops a glide, or the map would go on moving under it. No view exists
    // before the first build, hence the test here and in the handlers below.
    lock_.engaging.connect([this] {
        if (view_) view_->killMomentum(true);
    });
    // The view keeps its own copy of the lock's state. This signal tells it of changes only;
    // buildView gives a new view the state as it stands.
    lock_.holdChanged.connect([this](bool locked) {
        if (view_) view_->mapCurrentlyLocked = locked;
    });
    furniture_.slidingOut.connect([this](double xdiff, double ydiff) { lock_.prongsOut(xdiff, ydiff); });
    furniture_.outOnMap.connect([this] {
        if (!view_) return;
        const auto c = view_->content();
        // The gears take the content's offset from the middle of the window, cut to whole pixels:
        // with a window 1000 wide and the content at x 620.7 they get 120.
        furniture_.rulers().moveRulerGears(static_cast<int>(c->x() - ctx_.layout.appWidth / 2.0),
                                           static_cast<int>(c->y() - ctx_.layout.appHeight / 2.0));
    });
    furniture_.slidingIn.connect([this](bool engageLock) { lock_.prongsIn(engageLock); });
    // The zoom's clicks listen only while nothing covers the map.
    const auto mapClicks = [this](bool on) {
        // zoom_ is null before the first build and from the start of a fresh build until
        // finishBuild makes the new one.
        if (!zoom_) return;
        if (on)
            zoom_->arm();
        else
            zoom_->disarm();
    };
    furniture_.slidIn.connect(mapClicks);
    overview_.showing.connect([mapClicks](bool shows) { mapClicks(!shows); });
    overview_.centreChosen.connect([this] { buildOutTheMap(); });
    viewSignals.moved.connect([this](QPointF at) {
        furniture_.rulers().follow(at);
        furniture_.rulers().moveRulerGears(static_cast<int>(at.x() - ctx_.layout.appWidth / 2.0),
                                           static_cast<int>(at.y() - ctx_.layout.appHeight / 2.0));
    });
    viewSignals.pressed.connect([this] { furniture_.rulers().setReference(); });
    // Keeps the centre in the play state equal to the pan the view has just stored.
    viewSignals.pansStored.connect([this](MapPoint pan) { ctx_.state.view.moveTo({pan.x, pan.y}); });
}

// Lets features connect once to the page's signals instead of to each view. Every new view has to
// pass through here, and a signal added to MapViewSignals needs its own line, or listeners on the
// page never hear it.
void MapPage::forwardViewSignals(MapView& view) {
    auto& from = view.viewSignals();
    from.moved.connect([this](QPointF at) { viewSignals.moved.notify(at); });
    from.pressed.connect([this] { viewSignals.pressed.notify(); });
    from.dragStarted.connect([this] { viewSignals.dragStarted.notify(); });
    from.pansStored.connect([this](MapPoint pan) { viewSignals.pansStored.notify(pan); });
}

void MapPage::listUnset(core::UnsetHooks& unset) const {
    ctx_.listUnset(unset);
    viewHooks.listUnset(unset);
    furniture_.hooks().listUnset(unset);
    overview_.context().listUnset(unset);
    // The export is set from outside and not owned here, so its hooks are asked for only when
    // there is one.
    if (mapExport) mapExport->context().listUnset(unset);
    VELLANE_NEED_HOOKS(unset, "MapPage", tileFilterChosen);
}

// Delayed callbacks hold a weak pointer to alive_ and stop once it no longer locks. alive_ is the
// last member declared and so the first destroyed, before the parts those callbacks would use.
MapPage::~MapPage() {
    *alive_ = false;
}

// --- the set-up -------------------------------------------------------------

MapPage::Built MapPage::opened() const {
    // Read afresh at each call: buildView stores the answer as what was built, and canReturn
    // compares that with what is open now.
    const auto& s = ctx_.state;
    return {s.open.mapId(), s.open.shownGameId()};
}

// A built page serves again only for the map (and game) it was built for,
// and only while it still lies on the maps layer.
bool MapPage::canReturn() const {
    // built_ is empty from the start of a fresh build until buildView has finished, so a half-made
    // page is never returned to. The test of view_ comes first because the next step uses it.
    if (!view_ || !built_ || *built_ != opened()) return false;
    const auto page = view_->content()->parentPtr();
    return page && page->parent() == ctx_.layers.maps.get();
}

void MapPage::setUpMapActual() {
    auto& s = ctx_.state;
    // The flag lets the value survive one set-up. If a zoom step left it set, this set-up clears
    // the flag and keeps the value for makeZoom; the next set-up without such a step puts the
    // value back to 0.
    if (updateGRPCTG_)
        updateGRPCTG_ = false;
    else
        glassRingPCTknGo_ = 0;
    if (core::callHook(ctx_.isDesktop)) listenToWheel();

    // Coming from a game, the map is built afresh.
    if (!s.open.inGame()) s.open.closeGame();
    // Runs before either branch, because buildView takes its centre from what this leaves in the
    // play state.
    readPans();

    auto& dict = ctx_.shell.pages().pageDict;
    if (!s.open.inGame()) {
        // Both tests must pass for a return: the play state must count the build as current, and
        // the page must still lie on the layer for the same map.
        if (!s.open.builtIsCurrent() || !canReturn()) {
            // A rebuild that was asked for, as a zoom step does, leaves bbContent alone, so the
            // bar keeps the list it was showing. Other fresh builds start with the tile list.
            if (!s.open.rebuildAsked()) dict[core::PageKey::mapActual].bbContent = "tileList";
            s.open.markBuilt();
            freshBuild();
        } else {
            returnToBuiltPage();
        }
    } else {
        if (!s.open.builtIsCurrent() || !canReturn()) {
            // As with the map, a requested rebuild keeps the bar's list; otherwise the role in the
            // game picks the token list to begin with.
            if (!s.open.rebuildAsked())
                dict[core::PageKey::gameActual].bbContent =
                    s.open.isPlayer() ? "tokenList-pc" : "tokenList-foe";
            s.open.markBuilt();
            freshBuild();
        } else {
            returnToBuiltPage();
        }
        // Asked on a return as well as on a fresh build. A game with no row is entered without an
        // owner, not with owner 0.
        const auto owner =
            ctx_.db.callDB(Db::User, "games", "ownerId", {"WHERE id = ?", {bound(s.open.gameId())}});
        s.dice.enteredGame(s.open.gameId(),
                           owner.empty() ? std::nullopt : std::optional(owner.front()["ownerId"].toInt()));
    }
    // After a fresh build was chosen, view() is still null here, since the building waits for the
    // clock. Listeners that need the view belong on viewBuilt or viewShown.
    if (!s.view.zooming()) setUpDone.notify();
}

void MapPage::readPans() {
    auto& s = ctx_.state;
    const auto rows = s.open.inGame() ? ctx_.db.callDB(Db::User, "games", "mapPanX, mapPanY",
                                                       {"WHERE id = ?", {bound(s.open.gameId())}})
                                      : ctx_.db.callDB(Db::User, "maps", "mapPanX, mapPanY",
                                                       {"WHERE id = ?", {bound(s.open.mapId())}});
    // With no row for the map or game, the centre already in the play state stays.
    if (rows.empty()) return;
    s.view.moveTo({rows.front()["mapPanX"].toInt(), rows.front()["mapPanY"].toInt()});
}

int MapPage::backgroundOf() const {
    const auto& s = ctx_.state;
    const auto rows = s.open.inGame() ? ctx_.db.callDB(Db::User, "games", "currentBackgroundColor [n]",
                                                       {"WHERE id = ?", {bound(s.open.gameId())}})
                                      : ctx_.db.callDB(Db::User, "maps", "backgroundColor [n]",
                                                       {"WHERE id = ?", {bound(s.open.mapId())}});
    // Both queries name their column n, so one line reads either table; a missing row gives
    // background 1.
    return rows.empty() ? 1 : backgroundNumber(rows.front()["n"].toInt());
}

AppArea MapPage::area() const {
    const auto& l = ctx_.layout;
    return {.left = l.leftAlign(),
            .top = l.topAlign(),
            .width = double(l.appWidth),
            .height = double(l.appHeight)};
}

// The last child is the topmost, so this finds the top child of the top map page. The answer is
// null when the layer is empty, the back page is on top, the page has no children yet or either
// one is not a Clip.
stage::ClipPtr MapPage::topMapContent() const {
    auto& maps = *ctx_.layers.maps;
    if (maps.numChildren() == 0) return nullptr;
    auto page = std::dynamic_pointer_cast<stage::Clip>(maps.childAt(maps.numChildren() - 1));
    if (!page || core::isMapBackPage(*page) || page->numChildren() == 0) return nullptr;
    return std::dynamic_pointer_cast<stage::Clip>(page->childAt(page->numChildren() - 1));
}

// --- a fresh build ------------------------------------------------------------

void MapPage::freshBuild() {
    auto& s = ctx_.state;
    auto& loading = ctx_.shell.loading();
    if (loading.loadingIsOn()) {
        // Opening after a sync: its text stays, only the bar shows.
        loading.loadingOn(
            {.where = "setUpMapActual", .msg = loading.currentLoadingTxt(), .loadingBarOn = true});
    } else {
        const auto& tips = shell::LoadingOverlay::loadingMapMsg(core::callHook(ctx_.isDesktop));
        loading.loadingOn(
            {.where = "setUpMapActual",
             .msg = ctx_.shell.context().words(shell::pickOne(ctx_.shell.context().random, tips)),
             .loadingBarOn = true});
    }
    loading.setProgress(0);
    ctx_.shell.rightBar().opened(s.open.use());
    // The view is retired here, not destroyed, so the zoom made for it is destroyed on the next
    // line while its view still lives. built_ is emptied too, so nothing can return to the old
    // page meanwhile.
    if (view_) dropView(std::move(view_));
    zoom_.reset();
    built_.reset();
    auto content = topMapContent();
    // The set-up expects a new page with content to lie on top of the maps layer already; without
    // it there is nothing to draw into.
    if (!content) throw std::logic_error("the map page has no content to build into");
    // Hidden until fadeInMapActual raises it, so the earlier page stays in sight during the build.
    content->parentPtr()->setAlpha(0);
    // The build runs after a turn of the clock, so that the overlay shows first.
    stage::Clock::current().schedule(1, [this, alive = std::weak_ptr<bool>(alive_), content] {
        // The page object may have gone, or the content may have lost its parent, while the timer
        // waited; then nothing is built.
        if (!alive.lock() || content->parent() == nullptr) return;
        buildView();
        finishBuild();
    });
}

void MapPage::buildView() {
    auto& s = ctx_.state;
    const auto content = topMapContent();
    // A copy, so the defaults filled in below serve this view alone and viewHooks keeps only what
    // features set. A feature's own blocker hook takes precedence over the default.
    MapViewHooks hooks = viewHooks;
    if (!hooks.blockersOn) hooks.blockersOn = [this] { ctx_.shell.blockers().hitBlockersOn("dragMap"); };
    if (!hooks.blockersOff) hooks.blockersOff = [this] { ctx_.shell.blockers().hitBlockersOff("dragMap"); };
    const MapPageOptions options = core::callHook(ctx_.options);
    view_ = std::make_unique<MapView>(
        MapViewOptions{.db = &ctx_.db,
                       .scope = {.mapId = s.open.mapId(), .gameId = s.open.shownGameId()},
                       .content = content,
                       .catalogue = &ctx_.catalogue(),
                       .art = ctx_.art,
                       .area = area(),
                       .zoom = s.view.zoom(),
                       .pan = {static_cast<int>(s.view.centre().x), static_cast<int>(s.view.centre().y)},
                       .background = backgroundOf(),
                       .centrePin = options.mapCenterPinOn,
                       .editor = core::callHook(ctx_.currentUser),
                       .host = !s.open.isPlayer(),
                       .now = ctx_.now,
                       .random = ctx_.random},
        std::move(hooks));
    // Connected before build(), so whatever the view announces while building already reaches the
    // page's listeners.
    forwardViewSignals(*view_);
    view_->dragMomentumOn = options.dragMomentumOn;
    view_->mapCurrentlyLocked = lock_.mapCurrentlyLocked();
    view_->build();
    // Recorded only after build() has returned: if it throws, built_ stays empty and the next
    // set-up builds again.
    built_ = opened();
    ctx_.shell.loading().setProgress(1);
}

void MapPage::finishBuild() {
    view_->attach(ctx_.stage);
    makeZoom();
    // Announced after makeZoom, so listeners find both view() and zoom() in place, and while the
    // loading overlay is still up.
    viewBuilt.notify(*view_);
    ctx_.shell.loading().loadingOff("setUpMapActual");
    if (ctx_.tutorials)
        ctx_.tutorials->showFirstTime(ctx_.state.open.inGame() ? "game actual" : "map actual");
    // A new view knows nothing of the earlier setting, so the remembered state of the token layer
    // is applied to it again.
    if (tokenLayerActive_)
        tokenLayerOn("build");
    else
        tokenLayerOff("build");
    fadeInMapActual();
    slideRulersIn(view_->content()->x());
    viewShown.notify(*view_);
}

// The new page fades in over the page shown before, which then goes, and
// so does the map page it replaces.
void MapPage::fadeInMapActual() {
    const auto page = view_->content()->parentPtr();
    stage::tween(page, {{TweenProperty::Alpha, 1}}, {.seconds = kPageFade, .ease = Ease::SineIn});
    auto& pages = *ctx_.layers.pages;
    auto done = [this, alive = std::weak_ptr<bool>(alive_), page] {
        if (!alive.lock()) return;
        ctx_.shell.pages().killPrevPage();
        auto& maps = *ctx_.layers.maps;
        // The pages to remove are gathered first and killed afterwards, so the list of children is
        // not changed while it is being walked. The back page and the new page are spared.
        std::vector<stage::DisplayObjectPtr> older;
        for (const auto& child : maps.children())
            if (child != page && !core::isMapBackPage(*child)) older.push_back(child);
        for (const auto& child : older) ctx_.shell.context().registry.killChild(child);
        // The replaced views are freed only now, once the pages they drew have gone.
        retiring_.clear();
    };
    // The clean-up hangs on the old page's fade, not on the new page's. With nothing to fade there
    // is no tween to wait for, and it runs at once.
    if (pages.numChildren() > 0)
        stage::tween(pages.childAt(0), {{TweenProperty::Alpha, 0}},
                     {.seconds = kPageFade, .ease = Ease::SineIn, .onComplete = done});
    else
        done();
    setMapBB();
}

void MapPage::setMapBB() {
    auto& s = ctx_.state;
    const auto rows =
        s.open.inGame()
            ? ctx_.db.callDB(Db::User, "games", "gameName [n]", {"WHERE id = ?", {bound(s.open.gameId())}})
            : ctx_.db.callDB(Db::User, "maps", "mapName [n]", {"WHERE id = ?", {bound(s.open.mapId())}});
    // A missing row gives an empty title.
    const QString title = rows.empty() ? QString() : storage::unDBizeText(rows.front()["n"].toText());
    // bbContent is what setUpMapActual put there or, after a requested rebuild, what the bar last
    // held.
    const auto& entry =
        ctx_.shell.pages().pageDict[s.open.inGame() ? core::PageKey::gameActual : core::PageKey::mapActual];
    ctx_.shell.setUpBB(title, entry.bbContent, entry.bbMessage, {}, true, true);
    s.view.stepShown();
}

void MapPage::slideRulersIn(double contentX) {
    const auto size = view_->windowSize();
    furniture_.toggleRulers({.width = double(size.width),
                             .height = double(size.height),
                             .x = contentX,
                             .y = view_->content()->y(),
                             .onMap = true,
                             .zoom = view_->zoom(),
                             .firstSquare = view_->prevMapCoords(),
                             .engageLock = true});
}

// The caller moves view_ in, so view() is already null when viewDropped is heard; listeners must
// use the view they are handed and let go of it there. It lives on in retiring_ until the fade
// ends or reset clears the list.
void MapPage::dropView(std::unique_ptr<MapView> view) {
    view->detach();
    viewDropped.notify(*view);
    retiring_.push_back(std::move(view));
}

void MapPage::makeZoom() {
    auto& s = ctx_.state;
    // A reference to the application's Shell, so the handlers below may capture it by reference
    // and still use it after this method returns.
    auto& shell = ctx_.shell;
    zoom_ = std::make_unique<MapZoom>(
        *view_, ctx_.db,
        MapZoomOptions{.sextant = furniture_.sextant(),
                       .glassRingHit = furniture_.glassRingHit(),
                       .player = s.open.isPlayer(),
                       .currentUser = core::callHook(ctx_.currentUser),
                       .now = ctx_.now,
                       .loadingIsOn = [&shell] { return shell.loading().loadingIsOn(); }});
    auto& zoom = *zoom_;
    zoom.stepping.connect([this, &shell] {
        const auto& tips = shell::LoadingOverlay::loadingMapMsg(core::callHook(ctx_.isDesktop));
        shell.loading().loadingOn({.where = "zoom",
                                   .msg = shell.context().words(shell::pickOne(shell.context().random, tips)),
                                   .loadingAlpha = 0.5});
    });
    // The zoom only reports that it was refused; the lock device does the answering.
    zoom.refused.connect([this](const QString& what) { lock_.checkMapLockedOops(what); });
    // The blockers set here under the name "sextant" are lifted by letGo under the same name, so
    // the two must stay a pair.
    zoom.held.connect([this, &shell] {
        shell.blockers().hitBlockersOn("sextant");
        overview_.makeOverviewMap();
    });
    zoom.letGo.connect([&shell] { shell.blockers().hitBlockersOff("sextant"); });
    // A wheel zoom is collected under a dialog without words that shows the level
    // chosen so far and keeps clicks off the map until the zoom is made.
    zoom.wheelStarted.connect([this, &shell] {
        auto& overlay = shell.overlay();
        overlay.makeCancelOverlay({.addListener = false, .btnTxt = {}});
        // Only the level shows: no empty sheet under it.
        overlay.clip()->child("msg")->setVisible(false);
        // The dialog gets a wheel listener of its own, so that further turns still count while it
        // covers the map. The handler looks zoom_ up at each event and acts only while a wheel
        // zoom is being collected.
        shell.context().registry.addEL(overlay.clip(), stage::EventType::MouseWheel,
                                       stage::Handler([this](stage::Event& e) {
                                           if (zoom_ && zoom_->scrollingZoom)
                                               zoom_->wheelZoom(e.pointer.wheelLines);
                                       }),
                                       "wheelZoom");
    });
    zoom.wheelLevel.connect(
        [&shell](const QString& text) { shell.overlay().clip()->field("zoomTxt")->setText(text); });
    zoom.wheelEndedUnchanged.connect([&shell] { shell.overlay().removeCancelOverlay(); });
    zoom.chosen.connect([this](int level, MapPoint pan) {
        auto& st = ctx_.state;
        // The old zoom's values are saved in the page because the rebuild destroys that zoom;
        // makeZoom hands them to the next one.
        if (zoom_) {
            glassRingPCTknGo_ = zoom_->glassRingPCTknGo;
            updateGRPCTG_ = zoom_->updateGRPCTG;
        }
        // The new level has to be in the play state before the rebuild, since buildView reads it
        // from there. The last argument tells whether the level really differs from the one shown.
        st.view.stepTo(level, {pan.x, pan.y}, level != view_->zoom());
        st.open.requestRebuild();
        // The rebuild is put off by a clock turn, which matters here: freshBuild destroys zoom_,
        // and this handler is running inside one of its signals.
        buildOutTheMap();
    });
    zoom.glassRingPCTknGo = glassRingPCTknGo_;
    zoom.updateGRPCTG = updateGRPCTG_;
    // Attached last, when every signal already has its handler.
    zoom.attach(ctx_.stage);
}

void MapPage::listenToWheel() {
    // Set-up runs at each visit but the maps layer outlives the views, so the listener is added
    // once. A second one would count every turn of the wheel twice.
    if (wheelOn_) return;
    wheelOn_ = true;
    ctx_.layers.maps->addEventListener(stage::EventType::MouseWheel, [this](stage::Event& e) {
        if (zoom_ && ctx_.shell.pages().onMap()) zoom_->wheelZoom(e.pointer.wheelLines);
    });
}

// --- returning to the built page ----------------------------------------------

void MapPage::returnToBuiltPage() {
    auto& s = ctx_.state;
    const auto page = view_->content()->parentPtr();
    auto& maps = *ctx_.layers.maps;
    // The framework laid a new page on top; the built one serves instead.
    const auto top = maps.childAt(maps.numChildren() - 1);
    // If no new page was laid on top, the top one is the built page itself and must not be killed.
    if (top != page) ctx_.shell.context().registry.killChild(top);
    // The count is read again after the kill: with the back page, the built page and a new one
    // there were three children, then two, so the built page goes to index 1.
    maps.setChildIndex(*page, maps.numChildren() - 1);
    page->setAlpha(1);
    // The options page may have lain between: a fling glides as it now says.
    view_->dragMomentumOn = core::callHook(ctx_.options).dragMomentumOn;
    ctx_.shell.rightBar().opened(s.open.use());
    ctx_.shell.loading().loadingOff("setUpMapActual");
    setMapBB();
    slideRulersIn(view_->content()->x() + 5);
    fadeOutPageBelow();
    // viewBuilt is not announced on a return, because the squares and what features added to the
    // view are still there.
    viewShown.notify(*view_);
}

// Unlike fadeInMapActual this leaves the maps layer alone, since a return replaces no view.
void MapPage::fadeOutPageBelow() {
    auto& pages = *ctx_.layers.pages;
    auto done = [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) ctx_.shell.pages().killPrevPage();
    };
    if (pages.numChildren() == 0) return done();
    stage::tween(pages.childAt(0), {{TweenProperty::Alpha, 0}},
                 {.seconds = kPageFade, .ease = Ease::SineIn, .onComplete = done});
}

// --- the rest -----------------------------------------------------------------

void MapPage::setUpMA() {
    // The use is set before setUpPage, because the set-up reads it to choose between map and game.
    ctx_.state.open.setUse(net::MapUse::Map);
    ctx_.shell.setUpPage(core::PageKey::mapActual);
}

void MapPage::setUpGA() {
    ctx_.state.open.setUse(net::MapUse::Game);
    // Asked after the use is set; a player's dice sets are left as they are.
    if (!ctx_.state.open.isPlayer()) ctx_.shell.pages().mapModes().dropDiceSets();
    ctx_.shell.setUpPage(core::PageKey::gameActual);
}

void MapPage::tokenLayerOn(const char*) {
    // Remembered even without a view, so a call made before or during a build takes effect when
    // finishBuild applies it.
    tokenLayerActive_ = true;
    if (!view_) return;
    if (auto tokens = view_->layer("tokens")) {
        tokens->setAlpha(1);
        tokens->setMouseChildren(true);
    }
}

void MapPage::tokenLayerOff(const char*) {
    tokenLayerActive_ = false;
    if (!view_) return;
    if (auto tokens = view_->layer("tokens")) {
        // The tokens stay visible at half strength but no longer take the mouse.
        tokens->setAlpha(0.5);
        tokens->setMouseChildren(false);
    }
}

void MapPage::buildOutTheMap() {
    // Settled now and carried into the callback by value, so the page asked for is the one open at
    // the time of the call.
    const core::PageKey key = ctx_.state.open.inGame() ? core::PageKey::gameActual : core::PageKey::mapActual;
    // Never at once: a zoom asks for it from inside its own step. A rebuild
    // finds its pictures in memory: it preloads nothing.
    stage::Clock::current().schedule(0, [this, key, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) ctx_.shell.setUpPage(key);
    });
}

void MapPage::getDownloadableData(ExportOptions options) {
    const auto& s = ctx_.state;
    if (!mapExport) return;
    // The name as the maps table holds it, not as some page last showed it.
    const auto rows =
        ctx_.db.callDB(Db::User, "maps", "mapName [n]", {"WHERE id = ?", {bound(s.open.mapId())}});
    // If the row is missing, the name in the play state stands in.
    const QString name = rows.empty() ? s.open.mapName() : storage::unDBizeText(rows.front()["n"].toText());
    mapExport->getDownloadableData({.mapId = s.open.mapId(),
                                    .mapName = name,
                                    .background = backgroundOf(),
                                    .options = options,
                                    .currentUser = core::callHook(ctx_.currentUser),
                                    .userName = core::callHook(ctx_.currentUserName)});
}

// View and zoom are kept, so coming back to the same map can go through returnToBuiltPage instead
// of a new build.
void MapPage::offMap() {
    overview_.killOverviewMap();
    if (view_) view_->killMomentum(false);
    furniture_.toggleRulers(furniture_.offMap());
}

void MapPage::reset() {
    // dropView only moves the view to retiring_; it is freed at the end of this method, after its
    // page has left the layer. No fade is waited for.
    if (view_) dropView(std::move(view_));
    zoom_.reset();
    built_.reset();
    // The map pages go; the back page stays for the next map.
    auto& maps = *ctx_.layers.maps;
    // Counts down so that a removal does not shift the children still to be visited: of back page,
    // A and B, index 2 goes, then 1, and 0 stays.
    for (int i = maps.numChildren() - 1; i >= 0; --i)
        if (!core::isMapBackPage(*maps.childAt(i))) maps.removeChildAt(i);
    retiring_.clear();
}

}  // namespace vellane::maps
