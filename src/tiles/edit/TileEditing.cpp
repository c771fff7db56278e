/*
 * Turns presses, holds and key strokes on the map page into tile edits, and keeps the brush that
 * decides what they lay. A press arms a tap and starts a hold timer; its release lays one tile
 * through the view's engine, while a completed hold becomes a swath that is stretched, then laid
 * in timed steps. The palette, room strip, tilesets page and keys all reach the brush through
 * signals or hooks wired in the constructor. The view is borrowed between viewBuilt and
 * viewDropped, so code using it must cope with none. Delayed callbacks check alive_ before
 * touching this object.
 */
#include "tiles/edit/TileEditing.h"

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayParts.h"
#include "core/shortcuts/ShortcutFile.h"
#include "maps/page/MapPage.h"
#include "maps/room/MapRoom.h"
#include "maps/view/MapView.h"
#include "net/ImageLoader.h"
#include "net/OutgoingQueue.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "shell/After.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "tiles/palette/PaletteRows.h"
#include "tiles/rows/RowWriter.h"
#include "tokens/placing/TokenPlacing.h"

#include <QJsonArray>

namespace vellane::tiles {

using stage::ClipLibrary;
using stage::EventType;
using stage::Handler;

namespace {

// The tool word bound to a key in the shortcut table, if any.
std::optional<QString> toolOfKey(const QJsonObject& table, int keyCode) {
    // A missing "onMap" gives an empty object and so no tool. QJsonObject is walked in key order,
    // so of two words bound to the same code the alphabetically first wins.
    const QJsonObject onMap = table.value("onMap").toObject();
    for (auto it = onMap.begin(); it != onMap.end(); ++it) {
        const QJsonArray binding = it.value().toObject().value("keyCode").toArray();
        // Only the first entry of a binding counts. Going through QVariant lets a code stored as
        // the text "66" match 66 as the number would; QJsonValue's own toInt would give 0 for
        // text.
        if (!binding.isEmpty() && binding.first().toVariant().toInt() == keyCode) return it.key();
    }
    return std::nullopt;
}

}  // namespace

// Each part reports its own unset hooks into the one list; a new part with hooks has to be added
// here to be checked.
void TileEditing::listUnset(core::UnsetHooks& unset) const {
    ctx_.listUnset(unset);
    palette_.hooks().listUnset(unset);
    rooms_.hooks().listUnset(unset);
    tilesets_.context().listUnset(unset);
    keys_.hooks().listUnset(unset);
}

// The parts take references into ctx_, never into the moved-from parameter, so ctx_ must be
// declared ahead of them. Their hooks capture this and read the members when called, which means
// the object must stay at one address for its whole life.
TileEditing::TileEditing(TileEditingContext context)
    : ctx_(std::move(context)),
      palette_(ctx_.shell, ctx_.play.state.open, ctx_.db, ctx_.images,
               PaletteHooks{.brush = [this] { return brush_.tilePaintbrush(); }}),
      rooms_(ctx_.shell, RoomBarHooks{.brush = [this] { return brush_.tilePaintbrush(); },
                                      .mapTitle = [this] { return mapTitle(); },
                                      .backFilter = [this] { return palette_.backFilter(); },
                                      .random =
                                          [this](int high) {
                                              auto* v = view();
                                              // With no view there is no engine to draw from and
                                              // the answer is 0, unlike randomUpTo, which falls
                                              // back on a generator of its own.
                                              return v ? v->engine().rand(high, 0) : 0;
                                          }}),
      tilesets_({.shell = ctx_.shell,
                 .db = ctx_.db,
                 .images = ctx_.images,
                 .palette = palette_,
                 .send = ctx_.send,
                 .now = ctx_.now,
                 .currentUser = ctx_.currentUser,
                 .random = [this](int high) { return randomUpTo(high); },
                 .brush = [this] { return brush_.tilePaintbrush(); },
                 .mapOpened = [this] { return !ctx_.shell.rightBar().ftcRB_map(); },
                 .tutorials = ctx_.play.tutorials}),
      keys_(ShortcutHooks{
          .active =
              [this] {
                  // Visibility of the toolbar stands for the right to use its tools: setuptoolbar
                  // shows it and deactivatetoolbar hides it, which also switches the shortcuts
                  // off.
                  return ctx_.desktop && ctx_.shell.pages().onMap() && toolbar_ && toolbar_->visible();
              },
          .keysBusy =
              [this] {
                  // Typing goes to the text field, and a swath keeps its brush.
                  return swath_.has_value() || ctx_.shell.context().stage.focus() != nullptr;
              },
          .toolOfKey = [this](int key) { return toolOfKey(ctx_.shortcuts.keyCodeDict, key); },
          .keyBlockers =
              [this](bool up) {
                  // Both calls must use the same name, or the blockers put up at key down would
                  // not be the ones taken away at key up.
                  if (up)
                      ctx_.shell.blockers().makeBarBlockers(0, "keyblocker");
                  else
                      ctx_.shell.blockers().killBarBlockers("keyblocker");
              },
          .clickTool =
              [this](const QString& word) {
                  // A word without a toolbar button still becomes the brush this way. For one
                  // whose button is already lit, clickTool then puts the brush down, and the empty
                  // brush returned tells ShortcutKeys to show no icon.
                  setBrush(word, std::nullopt);
                  if (const auto button = toolbarButtonOf(word)) clickTool(*button);
                  // clickTool hides the marker too, but not when it switches a tool off, and it is
                  // not called for a word without a button.
                  if (palette_.marker()) palette_.marker()->setVisible(false);
                  return brush_.tilePaintbrush();
              },
          .showIcon = [this](const QString& word) { showToolIcon(word); },
          .afterIcon =
              [this](const std::function<void()>& done) {
                  std::weak_ptr<bool> alive = alive_;
                  shell::after(500, [this, alive, done] {
                      if (!alive.lock()) return;
                      if (iconOverlay_) {
                          ctx_.shell.overlay().removeCancelOverlay();
                          iconOverlay_.reset();
                      }
                      // The fade takes 1000 * 8 / 48, about 167 ms. With the 500 ms before it, the
                      // next shortcut is accepted some 667 ms after this one.
                      shell::after(1000.0 * (8.0 / 48.0), done);
                  });
              },
      }) {
    // The three timers drive the holds: one turns a press into a swath, one follows the pointer
    // while the swath is stretched, one asks about erasing the map.
    holdMapTimer_.addEventListener(EventType::TimerComplete, Handler(this, &TileEditing::heldMap));
    swathPoll_.addEventListener(EventType::Timer, Handler(this, &TileEditing::pollSwath));
    eraseMapTimer_.addEventListener(EventType::TimerComplete, Handler(this, &TileEditing::eraseTheMap));
    listenToStrips();
    auto& reg = ctx_.shell.context().registry;
    auto& stage = ctx_.shell.context().stage;
    // Heard on the stage, so a release outside the map still ends the press. A swath being
    // stretched takes it first; otherwise it is a tap if a press armed one. While a swath is being
    // laid, a newly armed press still counts as a tap.
    reg.addEL(stage, EventType::MouseUp, Handler([this] {
                  if (swath_ && !swath_->laying)
                      releaseSwath();
                  else if (upArmed_)
                      upMapSQ();
              }),
              "upMapSQ");
    if (ctx_.desktop) {
        reg.addEL(stage, EventType::KeyDown,
                  Handler([this](stage::Event& e) { keyDown(static_cast<int>(e.key.keyCode), e.key.shift); }),
                  "keydownShortcut");
        reg.addEL(stage, EventType::KeyUp,
                  Handler([this](stage::Event& e) { keyUp(static_cast<int>(e.key.keyCode), e.key.shift); }),
                  "keyupShortcut");
    }
    toolbar_ = ClipLibrary::make("toolbar");
    toolbar_->setVisible(false);
    ctx_.shell.context().layers.toolbar->addChild(toolbar_);
}

TileEditing::~TileEditing() {
    *alive_ = false;
    // The engine holds a pointer to brush_, a member of this object, and must let go of it before
    // the member is destroyed.
    if (view_) view_->engine().useBrush(nullptr);
}

maps::MapView* TileEditing::view() const {
    return view_;
}

QString TileEditing::mapTitle() const {
    const auto& s = ctx_.play.state;
    return s.open.shownName();
}

// What the palette, the room strip and the tilesets page ask of the tools
// and the brush as they are used.
void TileEditing::listenToStrips() {
    // Shared by several signals: drops what the engine has pending and unlights the tools, but
    // leaves the brush to each caller.
    const auto quiet = [this] {
        if (auto* v = view()) v->engine().clearmTmc();
        toolbarquiet();
    };
    palette_.stripBuilding.connect([this, quiet](bool filters) {
        putBrushDown();
        quiet();
        setAlphas({});
        if (filters) tokenLayer(true);
    });
    // The brush is untouched here; if the tap picks a tile, that arrives separately as tileChosen.
    palette_.cellTapped.connect([this, quiet] {
        quiet();
        setAlphas({});
    });
    palette_.tileDropped.connect([this] {
        putBrushDown();
        tokenLayer(true);
    });
    // The token layer goes off at once, whereas the brush changes a moment later, in chooseTile.
    palette_.tileChosen.connect([this](const storage::TileEntry& row) {
        tokenLayer(false);
        chooseTile(row);
    });
    palette_.roommakerTapped.connect([this] { clickRoommaker(); });
    palette_.nothingListed.connect([this] { tilesets_.favouritesHint(); });

    rooms_.opening.connect([this, quiet] {
        firstVisitTutorial("roommaker");
        quiet();
        putBrushDown();
        tokenLayer(true);
    });
    rooms_.roomTapped.connect(quiet);
    rooms_.roomDropped.connect([this] { putBrushDown(); });
    // A room's brush is given the Area kind outright, since no catalogue row comes with it to tell
    // the kind.
    rooms_.roomChosen.connect([this](const QString& brush) { setBrush(brush, TileKind::Area); });
    rooms_.tilesPicked.connect([this](const QStringList& names) { preloadTiles(names); });
    rooms_.left.connect([this] {
        // Takes back the mode pushed by clickRoommaker, then puts the tile list's bar in place of
        // the room strip.
        ctx_.shell.pages().mapModes().pop(ctx_.play.state.open.use());
        setAlphas({});
        ctx_.shell.setUpBB(mapTitle(), QStringLiteral("tileList"), QString(), {}, true, false);
    });

    tilesets_.settingUp.connect([this] { putBrushDown(); });
}

void TileEditing::tokenLayer(bool on) {
    auto* page = ctx_.play.mapPage;
    if (!page) return;
    if (on)
        page->tokenLayerOn("tiles");
    else
        page->tokenLayerOff("tiles");
}

void TileEditing::firstVisitTutorial(const QString& page) {
    if (auto* tutorials = ctx_.play.tutorials) tutorials->showFirstTime(page);
}

void TileEditing::rebuildMap() {
    if (auto* page = ctx_.play.mapPage) page->buildOutTheMap();
}

void TileEditing::openMapOptions(bool exportFirst) {
    // Set ahead of setUpPage so that the page finds it when it opens. An ordinary opening leaves
    // the flag as it is.
    if (exportFirst && ctx_.play.mapRoom) ctx_.play.mapRoom->exportFirst = true;
    ctx_.shell.setUpPage(core::PageKey::mapRoom2);
}

void TileEditing::pushMapBB(core::PageKey mode) {
    ctx_.shell.pages().mapModes().push(ctx_.play.state.open.use(), mode);
}

// Forgets the user's working state. A swath being laid is dropped between two steps: the layRun
// already scheduled finds none and just takes the loading overlay down. Clearing upArmed_ keeps a
// release still to come from laying a tile.
void TileEditing::reset() {
    memory_.signedOut();
    if (auto* v = view()) v->engine().reset();
    putBrushDown();
    palette_.reset();
    swath_.reset();
    swathPoll_.stop();
    holdMapTimer_.stop();
    upArmed_ = false;
}

// --- the brush -------------------------------------------------------------

void TileEditing::setBrush(const QString& brush, std::optional<TileKind> kind, int variants) {
    // Every change of brush uses up a number, which outdates a choice still waiting in chooseTile.
    ++choice_;
    // At least 1, so a row with an rNumber of 0 counts as one variant. The value is kept here as
    // well because there may be no view yet; viewBuilt hands it to the next engine.
    variants_ = std::max(1, variants);
    if (auto* v = view()) v->engine().tileRandomMax = variants_;
    brush_.set(brush, kind);
}

// The tile becomes the brush a moment after the tap, an area tile a quarter
// of a second after. Its kind comes with it, never before: a press meanwhile
// lays the previous brush as what it is. Any other brush set meanwhile wins.
void TileEditing::chooseTile(const storage::TileEntry& row) {
    const std::optional<TileKind> kind = tileKindFromInt(static_cast<int>(row.type));
    const double delay = kind == TileKind::Area ? 250 : 1;
    // The number ties the delayed step to this tap. Say an area tile takes 5 and an object tile
    // tapped right after takes 6: the object's step runs after 1 ms and setBrush makes the count
    // 7, so the area's step, at 250 ms, finds 5 against 7 and gives up.
    const int choice = ++choice_;
    std::weak_ptr<bool> alive = alive_;
    shell::after(delay, [this, alive, choice, row, kind] {
        if (!alive.lock() || choice != choice_) return;
        setBrush(row.name, kind, static_cast<int>(row.rNumber));
        preload(row);
        if (tilesets_.shown()) tilesets_.showTile(row);
    });
}

int TileEditing::randomUpTo(int high) {
    if (auto* v = view()) return v->engine().rand(high, 0);
    // Both ends are included, so high = 3 gives 0 to 3. A negative high is raised to 0, since the
    // distribution requires its lower bound not to exceed the upper.
    return std::uniform_int_distribution<>(0, std::max(0, high))(fallbackRandom_);
}

void TileEditing::preload(const storage::TileEntry& row) {
    const auto kind = tileKindFromInt(static_cast<int>(row.type));
    if (!kind) return;
    auto& images = ctx_.images;
    // The target starts from what is already loaded and grows by one for each file asked for: with
    // 40 loaded and 3 files it becomes 43, and the wait ends when the loaded count reaches that.
    images.imgsToPreLoad = static_cast<unsigned>(images.imgsLoaded.size());
    auto* view = this->view();
    const TileAbilities* abilities = view ? view->engine().catalogue().find(row.name) : nullptr;
    for (const QString& file : preloadFiles(*kind, static_cast<int>(row.rNumber), row.name, abilities)) {
        ++images.imgsToPreLoad;
        images.loadImg({.fileName = file, .place = [](const QImage&) {}, .progressBar = true});
    }
    // Wait for the art, under the loading overlay, at most five seconds.
    std::weak_ptr<bool> alive = alive_;
    // The function refers to itself weakly, because a strong reference would be a cycle that never
    // frees it. What keeps it alive is the copy of the pointer in the next scheduled callback, so
    // it goes away after its last round.
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [this, alive, weakPoll = std::weak_ptr(poll)](int round) {
        if (!alive.lock()) return;
        auto& im = ctx_.images;
        const bool arrived = im.imgsToPreLoad <= static_cast<unsigned>(im.imgsLoaded.size());
        // Round 0 runs 100 ms after the tap's step. Art that has arrived by then never brings up
        // the overlay, and so round 0 has nothing to take down. Round 50 gives up, 50 * 100 ms
        // after the overlay appeared.
        if (arrived || round >= 50) {
            if (round > 0) ctx_.shell.loading().loadingOff("tilePreload");
            return;
        }
        if (round == 0) ctx_.shell.loading().loadingOn({.where = "tilePreload"});
        if (auto p = weakPoll.lock()) shell::after(100, [p, round] { (*p)(round + 1); });
    };
    shell::after(100, [poll] { (*poll)(0); });
}

// Loads ahead without waiting or raising the overlay. It needs a view, as kinds and variants come
// from the engine's catalogue; a name not found there is skipped.
void TileEditing::preloadTiles(const QStringList& names) {
    auto* v = view();
    if (!v) return;
    auto& images = ctx_.images;
    images.imgsToPreLoad = static_cast<unsigned>(images.imgsLoaded.size());
    for (const QString& name : names) {
        const TileAbilities* t = v->engine().catalogue().find(name);
        if (!t) continue;
        for (const QString& file : preloadFiles(t->kind, t->variants(), name, t)) {
            ++images.imgsToPreLoad;
            images.loadImg({.fileName = file, .place = [](const QImage&) {}, .progressBar = true});
        }
    }
}

// --- the map page --------------------------------------------------------------

void TileEditing::viewBuilt(maps::MapView& view) {
    // Carries the engine's memory from one view to the next. If the old view was dropped first,
    // viewDropped has already saved it and memory_ is used as it stands.
    if (view_) memory_ = view_->engine().memory();
    view.engine().recall(memory_);
    view_ = &view;
    view.engine().useBrush(&brush_);
    view.engine().tileRandomMax = variants_;
}

void TileEditing::viewShown(maps::MapView& view) {
    viewBuilt(view);
}

void TileEditing::viewDropped(maps::MapView& view) {
    view.engine().useBrush(nullptr);
    // A view dropped after its successor was built is no longer the current one, so neither the
    // memory nor the pointer may be touched on its account.
    if (view_ == &view) {
        memory_ = view.engine().memory();
        view_ = nullptr;
    }
    upArmed_ = false;
    holdMapTimer_.stop();
    swathPoll_.stop();
    if (swath_ && !swath_->laying) swath_.reset();
}

void TileEditing::downMapSQ() {
    // Armed even when the press merely stopped a glide, so that upMapSQ runs and clears
    // justStoppedMomentum. Such a press starts no hold timer and cannot grow into a swath.
    upArmed_ = true;
    auto* v = view();
    if (v && !v->justStoppedMomentum) {
        holdMapTimer_.reset();
        holdMapTimer_.start();
    }
}

void TileEditing::dragStarted() {
    // Once the map is dragged, the release is no tap and the hold no swath.
    upArmed_ = false;
    holdMapTimer_.stop();
}

// Finishes a tap. The tests run in order: a press that stopped a glide, an empty brush, a release
// over the bar, the token brush, and at last a tile for the engine.
void TileEditing::upMapSQ() {
    upArmed_ = false;
    holdMapTimer_.stop();
    auto* v = view();
    if (!v) return;
    v->removeIBox();
    auto& stage = ctx_.shell.context().stage;
    // Converting into the content's own coordinates takes out the map's pan and zoom, so the same
    // square results however the map is shown.
    const QPointF p = v->content()->globalToLocal(stage.mousePosition());
    const MapPoint square = nearestSquareCentre(p.x(), p.y());
    // The cast cuts towards zero, so -12.7 becomes -12; the square beside it is rounded to a
    // centre by its own rule.
    const MapPoint exact{static_cast<int>(p.x()), static_cast<int>(p.y())};
    if (v->justStoppedMomentum) {
        v->justStoppedMomentum = false;
        return;
    }
    if (brush_.isEmpty()) {
        tapWithoutBrush(square);
        return;
    }
    const auto& bar = ctx_.shell.bottomBar().clip();
    // bar->y() is measured in the bar's parent, so the pointer has to be converted to that space
    // before the two are compared.
    const QPointF onBar =
        bar->parent() ? bar->parent()->globalToLocal(stage.mousePosition()) : stage.mousePosition();
    // With the bar at y = 700, a release at 523 or lower on the screen lays nothing. A tap without
    // a brush was dealt with above and does not get this far.
    if (onBar.y() >= bar->y() - 177) return;  // released on the bar
    if (brush_.is(BrushTool::Token)) {
        if (auto* placing = ctx_.play.tokenPlacing) placing->addATokenToTheMap();
        return;
    }
    // Noted before the call, which may finish or cancel the move; comparing before and after shows
    // whether it did.
    const bool moving = v->engine().queuedtomove.has_value();
    v->engine().addTheTileToTheMap(square, exact);
    v->applyScene();
    // A move done or cancelled shows every layer whole again.
    if (moving && !v->engine().queuedtomove) setAlphas({});
}

// A tap on a free square with no brush puts the board's own title back, and
// in a game closes a token's dice sets.
void TileEditing::tapWithoutBrush(MapPoint square) {
    auto* placing = ctx_.play.tokenPlacing;
    if (placing && !placing->checkCoordsGood(tokens::spotOfStored(square, 1), std::nullopt)) return;
    const auto& s = ctx_.play.state;
    if (s.open.inGame() &&
        ctx_.shell.pages().mapModes().shows(net::MapUse::Game, core::PageKey::diceSetsBB)) {
        if (placing) placing->cancelDiceBar();
        return;
    }
    ctx_.shell.bottomBar().bbTitleSays(mapTitle());
}

// The path of single presses: the changes go to the writer together, under the scope the engine's
// rows were loaded for. Swaths go through writeBatch instead.
void TileEditing::rowChanges(const std::vector<RowChange>& changes) {
    auto* v = view();
    if (!v || changes.empty()) return;
    if (auto* rows = ctx_.play.rows) rows->write(v->engine().rows().scope(), changes);
}

// --- the swath ---------------------------------------------------------

void TileEditing::heldMap() {
    auto* v = view();
    // The timer may complete after the press has stopped being a hold, or while an earlier swath
    // is still being laid; neither may start another.
    if (!v || !upArmed_ || swath_) return;
    if (!swathMayStart(brush_, v->draggingMap, ctx_.play.state.open.inGame())) return;
    // From here the release belongs to the swath, and the tap must not lay a tile as well.
    upArmed_ = false;
    v->removeIBox();
    v->release(true);  // the map stops following the pointer, without a glide

    const QPointF p = v->content()->globalToLocal(ctx_.shell.context().stage.mousePosition());
    const MapPoint start = nearestSquareCentre(p.x(), p.y());
    Swath s{.start = start, .moving = start, .erase = brush_.is(BrushTool::Eraser)};
    s.box = ClipLibrary::make("LayTileIndicatorBox");
    // Start is the centre of a square 100 units wide, so the box's corner lies 50 back: a centre
    // of (200, 300) puts it at (150, 250).
    s.box->setPosition(start.x - 50, start.y - 50);
    // Box and indicator lie right under the pointer, so they are kept from taking mouse events
    // themselves.
    s.box->setMouseEnabled(false);
    s.box->setMouseChildren(false);
    s.indicator = ClipLibrary::make("LayTileIndicator");
    const bool room = brush_.is(BrushTool::Room);
    s.room = room;
    const IndicatorLook look =
        indicatorLook(v->zoom(), room ? std::optional(rooms_.roomRotate()) : std::nullopt);
    s.indicator->setPosition(start.x, start.y);
    s.indicator->setScale(look.scale);
    s.indicator->setRotation(look.rotation);
    s.indicator->child("howmanytilesselected")->setRotation(look.labelRotation);
    s.indicator->setMouseEnabled(false);
    s.indicator->setMouseChildren(false);
    v->content()->addChild(s.box);
    v->content()->addChild(s.indicator);
    swath_ = std::move(s);
    swathPoll_.reset();
    swathPoll_.start();
}

void TileEditing::pollSwath() {
    auto* v = view();
    if (!v || !swath_ || swath_->laying) return;
    const QPointF p = v->content()->globalToLocal(ctx_.shell.context().stage.mousePosition());
    const MapPoint at = nearestSquareCentre(p.x(), p.y());
    // The poll runs on a timer and the pointer mostly stays within one square between ticks;
    // nothing is redrawn until the square changes.
    if (at == swath_->moving) return;
    swath_->moving = at;
    const SwathBox b = swathBox(swath_->start, at);
    swath_->box->setPosition(b.x, b.y);
    // The box's art is 100 units wide at scale 1, so a width of 300 gives a scale of 3.
    swath_->box->setScaleX(b.width / 100.0);
    swath_->box->setScaleY(b.height / 100.0);
    swath_->indicator->child("howmanytilesselected")->field("txt")->setText(swathLabel(swath_->start, at));
}

void TileEditing::releaseSwath() {
    auto* v = view();
    if (!v || !swath_) return;
    // One last look at the pointer, so that a move since the latest tick still counts in the area
    // laid.
    pollSwath();
    swathPoll_.stop();
    // From now on pollSwath and the stage's release handler leave this swath alone, while keysBusy
    // and heldMap still see it and refuse a change by key or a second swath.
    swath_->laying = true;
    v->content()->removeChild(*swath_->box);
    v->content()->removeChild(*swath_->indicator);
    // The pointer may have gone any way from the start, so the corners are put in order first.
    const SquareBounds rect = sortedBounds(swath_->start, swath_->moving);
    // Fixed at the release and copied into the sink, so every batch of this swath is written to
    // the map it was drawn on.
    const qint64 mapId = v->engine().rows().scope().mapId;
    FlushSink sink = [this, mapId](const SwathFlush& f) {
        if (auto* rows = ctx_.play.rows) rows->writeBatch(mapId, f);
    };
    auto beforeSquare = [this] {
        if (ctx_.play.queue) ctx_.play.queue->checkDataQueues();
    };
    if (swath_->room) {
        const RoomTemplate* room = rooms_.chosenRoom();
        // With no room chosen there is nothing to lay. No run has been set, so endSwath leaves the
        // picks as they are.
        if (!room) {
            endSwath();
            return;
        }
        auto& engine = v->engine();
        auto layings = planRoom(*room, rooms_.picks(), rect, rooms_.roomRotate(),
                                [&engine](int high, int low) { return engine.rand(high, low); });
        auto run = std::make_shared<RoomRun>(engine, sink, std::move(layings), brush_.tilePaintbrush(),
                                             beforeSquare);
        // The step and the swath share the run. That run is set also tells endSwath that laying
        // had begun.
        swath_->layNext = [run] { return run->layNext(); };
        swath_->run = run;
    } else {
        auto run = std::make_shared<SwathRun>(v->engine(), sink,
                                              SwathRun::Options{.rect = rect,
                                                                .erase = swath_->erase,
                                                                .eraseFrom = swath_->start,
                                                                .beforeSquare = beforeSquare});
        swath_->layNext = [run] { return run->layNext(); };
        swath_->run = run;
    }
    // An overlay already showing is left with its own message.
    if (!ctx_.shell.loading().loadingIsOn())
        ctx_.shell.loading().loadingOn(
            {.where = "swath",
             .msg = ctx_.shell.context().words(shell::LoadingOverlay::loadingMapMsg(ctx_.desktop).front()),
             .loadingAlpha = 0.455});
    layRun();
}

// Lays one step, draws it and schedules the next, so that the page can redraw and answer events
// between steps. The pauses add up: 41 steps take at least 40 * 25 = 1000 ms.
void TileEditing::layRun() {
    auto* v = view();
    if (!v || !swath_ || !swath_->layNext) {
        endSwath();
        return;
    }
    const bool more = swath_->layNext();
    // Applied before the end is tested, so what the last step laid is drawn too.
    v->applyScene();
    if (!more) {
        endSwath();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    shell::after(25, [this, alive] {
        if (alive.lock()) layRun();
    });
}

void TileEditing::endSwath() {
    // Worked out before the reset, which discards the values it reads.
    const bool room = swath_ && swath_->room && swath_->run;
    swath_.reset();
    ctx_.shell.loading().loadingOff("swath");
    if (room) rooms_.pickAgain();  // the next room gets picks of its own
}

// --- keys ----------------------------------------------------------------

void TileEditing::keyDown(int keyCode, bool shift) {
    keys_.keyDown(keyCode, shift);
}

void TileEditing::keyUp(int keyCode, bool shift) {
    keys_.keyUp(keyCode, shift);
}

void TileEditing::showToolIcon(const QString& word) {
    auto& overlay = ctx_.shell.overlay();
    overlay.makeCancelOverlay({.addListener = false, .btnTxt = {}, .openbb = false, .bgAlpha = 0.75});
    const auto& clip = overlay.clip();
    if (!clip || clip->numChildren() == 0) return;
    // The library names its large icons after the tool words with hyphens for spaces: "erase tile"
    // would look for "LGBTN_erase-tile".
    QString name = QStringLiteral("LGBTN_") + word;
    name.replace(' ', '-');
    stage::ClipPtr icon;
    try {
        icon = ClipLibrary::make(name.toStdString());
    } catch (const std::exception&) {
        return;  // the dimmed overlay alone
    }
    icon->setName("icon");
    icon->setAlpha(0.9);
    const auto bg = clip->childAt(0)->localBounds();
    // The icon is centred across, with its lower edge at mid-height. On an 800 by 600 background,
    // art 100 by 100 reaching from -50 to 50 is placed at (400, 250) and covers heights 200 to
    // 300.
    const auto ib = icon->localBounds();
    // The seal's art is centred on its origin: place its bounds, not its origin.
    double x = bg.width() / 2 - ib.width() / 2 - ib.left(), y = bg.height() / 2 - ib.height() - ib.top();
    if (!ctx_.shell.context().layout.widescreenAspect) {
        x -= 60;
        y -= 60;
    }
    icon->setPosition(x, y);
    clip->addChild(icon);
    // Remembered so that the afterIcon hook knows an icon is up and takes its overlay down after
    // the half second.
    iconOverlay_ = icon;
}

}  // namespace vellane::tiles
