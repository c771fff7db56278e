/*
 * Turns button clicks, wheel turns and glass ring clicks into a stored level or centre, then
 * announces it through chosen. Buttons and wheel meet in step, which turns the ring before it
 * stores and announces; the glass ring keeps the level and stores a new centre. Click listening
 * goes off when a step, a hold or a move home begins, and comes back only through arm. The view,
 * the database and the attached stage are held by reference or pointer and must outlive this
 * object.
 */
#include "maps/zoom/MapZoom.h"

#include "platform/stage/Stage.h"
#include "platform/stage/Tween.h"

namespace vellane::maps {

using stage::EventType;
using stage::Handler;

namespace {

constexpr double kWheelGestureMs = 900;
constexpr double kHoldMs = 500;
constexpr double kRingSeconds = 0.35;

}  // namespace

MapZoom::MapZoom(MapView& view, storage::Database& db, MapZoomOptions options)
    : view_(view), db_(db), options_(std::move(options)) {
    scrollZoomTimer_ = std::make_unique<stage::Timer>(kWheelGestureMs, 1);
    scrollZoomTimer_->addEventListener(EventType::TimerComplete, Handler(this, &MapZoom::sztDone));
    holdSextantTimer_ = std::make_unique<stage::Timer>(kHoldMs, 1);
    holdSextantTimer_->addEventListener(EventType::TimerComplete, Handler(this, &MapZoom::heldSextant));
    // The ring may be missing, so it is looked up with find and tested; the two buttons are used
    // untested and must exist.
    if (auto ring = options_.sextant->find("zoomRing")) ring->setRotation(zoomRingRotation(view_.zoom()));
    for (const char* button : {"zoomIn", "zoomOut"})
        options_.sextant->child(button)->addEventListener(EventType::MouseDown,
                                                          Handler(this, &MapZoom::downSextant));
}

MapZoom::~MapZoom() {
    *alive_ = false;
    listenForClicks(false);
    for (const char* button : {"zoomIn", "zoomOut"})
        options_.sextant->child(button)->removeEventListener(EventType::MouseDown,
                                                             Handler(this, &MapZoom::downSextant));
    // Either release listener may be waiting here: sextantHoldOff during a press, upSextant after
    // the hold has been recognised.
    if (stage_) {
        stage_->removeEventListener(EventType::MouseUp, Handler(this, &MapZoom::sextantHoldOff));
        stage_->removeEventListener(EventType::MouseUp, Handler(this, &MapZoom::upSextant));
    }
}

void MapZoom::attach(stage::Stage& stage) {
    stage_ = &stage;
}

// The two flags make repeated calls harmless: a listener is added only when it is off and removed
// only when it is on. The glass ring has its own flag because its clip is optional.
void MapZoom::listenForClicks(bool on) {
    auto zoomIn = options_.sextant->child("zoomIn");
    auto zoomOut = options_.sextant->child("zoomOut");
    if (on && !clicksOn_) {
        zoomIn->addEventListener(EventType::Click, Handler(this, &MapZoom::mapZoomIn));
        zoomOut->addEventListener(EventType::Click, Handler(this, &MapZoom::mapZoomOut));
    } else if (!on && clicksOn_) {
        zoomIn->removeEventListener(EventType::Click, Handler(this, &MapZoom::mapZoomIn));
        zoomOut->removeEventListener(EventType::Click, Handler(this, &MapZoom::mapZoomOut));
    }
    clicksOn_ = on;
    if (!options_.glassRingHit) return;
    if (on && !glassOn_)
        options_.glassRingHit->addEventListener(EventType::Click, Handler(this, &MapZoom::clickGlassRing));
    else if (!on && glassOn_)
        options_.glassRingHit->removeEventListener(EventType::Click, Handler(this, &MapZoom::clickGlassRing));
    glassOn_ = on;
}

// Nothing else in this class turns the clicks on again, so it has to be called after each step,
// hold or move home.
void MapZoom::arm() {
    listenForClicks(true);
}

void MapZoom::disarm() {
    listenForClicks(false);
}

void MapZoom::mapZoomIn() {
    // zoomedIn gives 1 for 1, so without this test a click at the closest level would still turn
    // the ring, store and rebuild.
    if (view_.zoom() <= 1) return;
    step(zoomedIn(view_.zoom()));
}

void MapZoom::mapZoomOut() {
    if (view_.zoom() >= kMaxZoomOut) return;
    step(zoomedOut(view_.zoom()));
}

void MapZoom::step(int to) {
    // A refusal comes before any state changes, so the clicks stay on and no level is stored.
    if (view_.mapCurrentlyLocked) {
        refused.notify(QStringLiteral("zoom in or out"));
        return;
    }
    zooming = true;
    view_.killMomentum(false);
    stepping.notify();
    listenForClicks(false);
    auto ring = options_.sextant->find("zoomRing");
    // The weak pointer expires with this object, so a ring that finishes turning later neither
    // stores nor announces anything.
    auto done = [this, to, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        // The level is stored before the view is built again at it.
        store({{"lastZoom", to}});
        // The pan is read when the ring has stopped, not when the step began.
        rebuild(to, view_.pan());
    };
    // Without a ring the level is stored and announced before step returns.
    if (!ring) return done();
    stage::tween(ring, {{stage::TweenProperty::Rotation, zoomRingRotation(to)}},
                 {.seconds = kRingSeconds, .ease = stage::Ease::SineIn, .onComplete = done});
}

// Builds nothing itself; the listeners of chosen have to do it.
void MapZoom::rebuild(int zoom, MapPoint pan) {
    chosen.notify(zoom, pan);
}

void MapZoom::store(const std::vector<storage::Assignment>& set) {
    // Every write also stamps lastModified, with 0 when no clock is wired. The scope picks the
    // row: the game's inside a game, otherwise the map's.
    const qint64 now = options_.now ? options_.now() : 0;
    auto all = set;
    all.push_back({"lastModified", static_cast<long long>(now)});
    const auto& scope = view_.rows().scope();
    if (scope.inGame())
        db_.updateDB(storage::Db::User, now, "games", all,
                     {"WHERE id = ?", {static_cast<long long>(scope.gameId)}});
    else
        db_.updateDB(storage::Db::User, now, "maps", all,
                     {"WHERE id = ?", {static_cast<long long>(scope.mapId)}});
}

// --- the wheel ------------------------------------------------------------

void MapZoom::wheelZoom(int delta) {
    // A locked map ignores the wheel silently. A lock that comes during a gesture is caught later
    // by step, which does announce the refusal.
    if ((options_.loadingIsOn && options_.loadingIsOn()) || view_.mapCurrentlyLocked) return;
    view_.killMomentum(false);
    // Only the first turn of a gesture starts from the view's level; later turns build on newZoom.
    // From level 1, two turns towards the user give 2 and then 4, with a single rebuild.
    if (!scrollingZoom) {
        newZoom = view_.zoom();
        scrollingZoom = true;
        wheelStarted.notify();
    }
    // Each turn starts the wait afresh, so sztDone runs only once the wheel has rested for the
    // full gesture time.
    scrollZoomTimer_->reset();
    scrollZoomTimer_->start();
    newZoom = wheelStep(newZoom, delta);
    wheelLevel.notify(zoomPercent(newZoom));
}

void MapZoom::sztDone() {
    scrollingZoom = false;
    // Turning from 2 out to 4 and back to 2 ends here, without storing or rebuilding.
    if (newZoom == view_.zoom()) {
        wheelEndedUnchanged.notify();
        return;
    }
    step(newZoom);
}

// --- press and hold ---------------------------------------------------------

void MapZoom::downSextant() {
    // The release is awaited on the stage, since the pointer may have left the button by then.
    if (stage_) stage_->addEventListener(EventType::MouseUp, Handler(this, &MapZoom::sextantHoldOff));
    holdSextantTimer_->reset();
    holdSextantTimer_->start();
}

void MapZoom::sextantHoldOff() {
    if (stage_) stage_->removeEventListener(EventType::MouseUp, Handler(this, &MapZoom::sextantHoldOff));
    holdSextantTimer_->stop();
}

void MapZoom::heldSextant() {
    holdSextantTimer_->stop();
    if (stage_) {
        // The release now means the end of a hold, so its listener is exchanged: upSextant
        // announces it instead of just stopping the timer.
        stage_->removeEventListener(EventType::MouseUp, Handler(this, &MapZoom::sextantHoldOff));
        stage_->addEventListener(EventType::MouseUp, Handler(this, &MapZoom::upSextant));
    }
    // The release neither zooms nor reaches the overview map.
    listenForClicks(false);
    held.notify();
}

void MapZoom::upSextant() {
    if (stage_) stage_->removeEventListener(EventType::MouseUp, Handler(this, &MapZoom::upSextant));
    letGo.notify();
}

// --- the glass ring -----------------------------------------------------------

void MapZoom::clickGlassRing() {
    if (view_.mapCurrentlyLocked) {
        refused.notify(QStringLiteral("move the map"));
        return;
    }
    view_.killMomentum(false);
    // The map's origin is home unless a player in a game owns tokens on this map.
    MapPoint home{0, 0};
    const auto& scope = view_.rows().scope();
    if (options_.player && scope.inGame()) {
        const auto rows =
            db_.callDB(storage::Db::User, "gameData", "XX, YY",
                       {"WHERE tokenOwner = ? AND gameId = ? AND mapId = ? ORDER BY id",
                        {static_cast<long long>(options_.currentUser), static_cast<long long>(scope.gameId),
                         static_cast<long long>(scope.mapId)}});
        if (!rows.empty()) {
            // The index outlives the clicks, and the tokens may have become fewer. With three
            // tokens the clicks visit rows 0, 1 and 2, then 3 wraps to 0; the order by id keeps
            // the round steady.
            if (glassRingPCTknGo >= rows.size()) glassRingPCTknGo = 0;
            const auto& row = rows[glassRingPCTknGo];
            home = {static_cast<int>(row["XX"].toInt()), static_cast<int>(row["YY"].toInt())};
            ++glassRingPCTknGo;
            updateGRPCTG = true;
        }
    }
    // The centre is stored before it is announced, as the level is in step.
    store({{"mapPanX", home.x}, {"mapPanY", home.y}});
    listenForClicks(false);
    rebuild(view_.zoom(), home);
}

}  // namespace vellane::maps
