/*
 * Draws the open map or game as a miniature over a dimmed backdrop and turns a long press on it
 * into a new map centre. makeOverviewMap reads the stored rows, has overviewMarks turn them into
 * marks and starts makeMarks, which draws them in runs and ends in complete, where the miniature
 * is fitted, shown and opened to presses. build_ names the current opening: delayed work compares
 * its own Build with it and stops when they differ. Short presses, long presses and the sextant's
 * buttons end in killOverviewMap, which drops build_ and removes the container.
 */
#include "maps/overview/OverviewMap.h"

#include "core/Layers.h"
#include "core/Layout.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Clock.h"
#include "platform/stage/ColorTransform.h"
#include "platform/stage/Stage.h"
#include "platform/stage/Tween.h"
#include "shell/Random.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "storage/Database.h"
#include "tiles/rules/TileCodes.h"
#include "tokens/TokenLook.h"

#include <cmath>

namespace vellane::maps {

using stage::Clip;
using stage::ClipPtr;
using stage::EventType;
using storage::Db;
using Kind = OverviewMarkItem::Kind;

namespace {

constexpr double kFade = 8;
const QColor kOriginColour(0x4B, 0x3D, 0x2D);

long long bound(qint64 v) {
    return static_cast<long long>(v);
}

}  // namespace

const std::vector<QString>& OverviewMap::overviewMapLoadMsg() {
    static const std::vector<QString> kMsgs{
        "What a big map you have... better to... see places with?",
        "My, this is quite a large map. It shall be a moment.",
        "If only that it were that parchment grew on trees...",
        "Each tiny tile must be precariously placed. Please wait.",
        "Do not forget: On the overview map you can hold to center your view on any location.",
    };
    return kMsgs;
}

// The state of one opening, shared by build_ and the scheduled runs of makeMarks. made also counts
// marks that makeMark leaves undrawn, so it reaches marks.size() when the last run ends.
struct OverviewMap::Build {
    OverviewMarkList list;
    std::size_t made = 0;
    bool loadingShown = false;
    stage::Clock::TaskId loadingTask = 0;
    ClipPtr edgeHolder, indivHolder, tokenHolder;
};

OverviewMap::OverviewMap(OverviewContext context)
    : ctx_(std::move(context)),
      up_(this, &OverviewMap::upOverviewTiles),
      sextantClick_([this] { killOverviewMap(); }) {
    holdTimer_ = std::make_unique<stage::Timer>(holdMs, 1);
    holdTimer_->addEventListener(EventType::TimerComplete,
                                 stage::Handler(this, &OverviewMap::moveToOVMCoords));
}

OverviewMap::~OverviewMap() {
    *alive_ = false;
    ctx_.stage.removeEventListener(EventType::MouseUp, up_);
}

void OverviewMap::listenToSextant(bool on) {
    auto sextant = ctx_.sextant ? ctx_.sextant() : nullptr;
    if (!sextant) return;
    for (const char* button : {"zoomIn", "zoomOut"}) {
        auto b = sextant->child(button);
        // Removing first keeps one registration per button however often this is called with true.
        b->removeEventListener(EventType::Click, sextantClick_);
        if (on) b->addEventListener(EventType::Click, sextantClick_);
    }
}

void OverviewMap::makeOverviewMap() {
    if (onOverviewMap) return;
    auto& l = ctx_.layout;
    listenToSextant(true);
    showing.notify(true);
    onOverviewMap = true;

    // The backdrop: the home page's ground under a blank page, dimmed.
    const bool ws = l.widescreenAspect;
    auto backdrop = Clip::make("ovmBackdrop");
    auto home = stage::ClipLibrary::make(ws ? "Home_ws" : "Home_pg");
    auto blank = stage::ClipLibrary::make(ws ? "Blank_ws" : "Blank_pg");
    constexpr double r = core::Layout::appResizer;
    for (const auto& page : {home, blank}) {
        if (ws && page->numChildren() > 0) page->childAt(0)->setPosition(0, 0);
        backdrop->addChild(page);
    }
    const double hw = home->width(), hh = home->height();
    // Sizes inside the container are in units before its scale r, hence appWidth / r. Pages
    // smaller than the area grow by the larger ratio so that both sides are covered: an area of
    // 1000 × 600 units and a 500 × 400 page give max(2, 1.5) = 2.
    if (hw > 0 && hh > 0 && (hw < l.appWidth / r || hh < l.appHeight / r)) {
        const double s = std::max(l.appWidth / r / hw, l.appHeight / r / hh);
        home->setScale(s);
        blank->setScale(s);
    }
    for (const auto& page : {home, blank})
        page->setPosition((l.leftAlign() + (l.appWidth - home->width() * r) / 2) / r,
                          (l.topAlign() + (l.appHeight - home->height() * r) / 2) / r);
    blank->setAlpha(0.98);
    backdrop->setAlpha(0.6);

    miniature_ = Clip::make("miniature");
    // Invisible until complete() has fitted it, so the half-drawn, unscaled miniature does not
    // show.
    miniature_->setAlpha(0);
    miniature_->setBlendMode(stage::BlendMode::Layer);
    container_ = Clip::make("overviewMap");
    container_->setBlendMode(stage::BlendMode::Layer);
    container_->addChild(backdrop);
    container_->addChild(miniature_);
    container_->setScale(r);
    auto& app = *ctx_.layers.app;
    app.addChildAt(container_, app.childIndex(*ctx_.layers.lockPageHolder));
    container_->setAlpha(0);
    stage::tween(container_, {{stage::TweenProperty::Alpha, 1}},
                 {.seconds = kFade / 36, .ease = stage::Ease::SineOut});

    // The rows, in stored order.
    auto& s = ctx_.state;
    // A game has its own rows, found by both ids. The zOrder sorting matters because marks are
    // added in this order, so within one holder later rows lie over earlier ones.
    const auto rows =
        s.open.inGame() ? ctx_.db.callDB(Db::User, "gameData", "XX, YY, tileName, blob, tokenId, rotationInt",
                                         {"WHERE gameId = ? AND mapId = ? ORDER BY zOrder",
                                          {bound(s.open.gameId()), bound(s.open.mapId())}})
                        : ctx_.db.callDB(Db::User, "mapData", "XX, YY, tileName, blob, tokenId, rotationInt",
                                         {"WHERE mapId = ? ORDER BY zOrder", {bound(s.open.mapId())}});
    std::vector<OverviewRow> stored;
    stored.reserve(rows.size());
    for (const auto& row : rows)
        stored.push_back({.x = static_cast<int>(row["XX"].toInt()),
                          .y = static_cast<int>(row["YY"].toInt()),
                          .tileName = row["tileName"].toText(),
                          .blob = static_cast<int>(row["blob"].toInt()),
                          .tokenId = row["tokenId"].toInt(),
                          .rotation = static_cast<int>(row["rotationInt"].toInt())});
    auto build = std::make_shared<Build>();
    build->list = overviewMarks(stored, ctx_.colours());
    minX_ = build->list.minX;
    minY_ = build->list.minY;
    // Must be set before makeMarks runs, which returns at once for a Build that is not build_.
    build_ = build;
    // A big miniature shows the loading overlay after half a second.
    build->loadingTask =
        stage::Clock::current().schedule(loadingDelayMs, [this, weak = std::weak_ptr<Build>(build)] {
            // lock() fails when the Build is gone; the comparison catches one that was closed but
            // is still held by a scheduled run.
            auto b = weak.lock();
            if (!b || b != build_) return;
            b->loadingShown = true;
            auto& sh = ctx_.shell;
            sh.loading().loadingOn(
                {.where = "makeOverviewMap",
                 .msg = sh.context().words(shell::pickOne(sh.context().random, overviewMapLoadMsg())),
                 .loadingBarOn = true});
        });
    makeMarks(build, 0);
    if (ctx_.tutorials) ctx_.tutorials->showFirstTime("overview map");
}

ClipPtr OverviewMap::holder(Build& build, const char* name) {
    ClipPtr& h = std::string_view(name) == "edgeHolder"    ? build.edgeHolder
                 : std::string_view(name) == "indivHolder" ? build.indivHolder
                                                           : build.tokenHolder;
    if (!h) {
        h = Clip::make(name);
        miniature_->addChild(h);
    }
    return h;
}

void OverviewMap::makeMarks(const std::shared_ptr<Build>& build, std::size_t from) {
    if (build != build_) return;  // closed before it was complete
    const auto& marks = build->list.marks;
    for (std::size_t i = from; i < marks.size(); ++i) {
        // With 600 marks the runs are 0–249, 250–499 and 500–599. The test i > from lets the run
        // that starts at 250 draw that mark; without it the run would reschedule itself forever.
        if (i > from && i % static_cast<std::size_t>(runLength) == 0) {
            stage::Clock::current().schedule(1, [this, build, i] { makeMarks(build, i); });
            return;
        }
        ++build->made;
        if (build->loadingShown) ctx_.shell.loading().setProgress(double(build->made) / marks.size());
        makeMark(*build, marks[i]);
    }
    complete(*build);
}

void OverviewMap::makeMark(Build& build, const OverviewMarkItem& m) {
    const QPointF at = m.drawnAt(build.list.minX, build.list.minY);
    auto& s = ctx_.state;
    // Under fog a player sees nothing of a square the grid does not reveal.
    const bool fogged =
        s.open.inGame() && s.fog.fogged() && s.open.role() != core::Role::Cartographer && ctx_.revealed;
    const auto seen = [&](int tSize) { return !fogged || overviewMarkSeen(m, tSize, ctx_.revealed); };
    ClipPtr mark;
    if (m.kind == Kind::Token) {
        const auto rows = ctx_.db.callDB(Db::User, "Tokens", "pColor, iColor, tIcon, tSize",
                                         {"WHERE id = ?", {bound(m.tokenId)}});
        if (rows.empty()) return;  // a token whose design is gone
        const auto& t = rows.front();
        const auto colour = [](qint64 i) {
            return tokens::tokenPColors[static_cast<std::size_t>(std::clamp<qint64>(i, 0, 11))];
        };
        const int size = static_cast<int>(std::clamp<qint64>(t["tSize"].toInt(), 0, 3));
        mark = stage::ClipLibrary::make("OvmTkn");
        // Size index 1 gives scale 2 and a shift of 5 units, half a 10-unit square, because the
        // stored position is that of the upper left of the four squares it covers. Index 3 gives
        // scale 4 and a shift of 15.
        mark->setScale(size + 1);
        mark->setPosition(at.x() + 5 * size, at.y() + 5 * size);
        mark->child("ovmParch")
            ->setColorTransform(stage::ColorTransform::tint(QColor(colour(t["pColor"].toInt()).parchment)));
        const QColor iconColour(colour(t["iColor"].toInt()).icon);
        auto layer = mark->child("ovmIcon");
        auto icon = std::dynamic_pointer_cast<Clip>(mark->child("tknIcon"));
        if (ctx_.useMaskingOn()) {
            // The icon's shape cut out of the icon colour.
            layer->setColorTransform(stage::ColorTransform::tint(iconColour));
            layer->setCacheAsBitmap(true);
            icon->setCacheAsBitmap(true);
            layer->setMask(icon);
        } else {
            layer->setVisible(false);
            icon->setColorTransform(stage::ColorTransform::tint(iconColour));
        }
        const QString file = "bbicons/" + t["tIcon"].toText();
        if (ctx_.icons)
            ctx_.icons(file, [weak = std::weak_ptr<Clip>(icon)](const QImage& image) {
                // The image may come after the overview has closed, so the icon is held weakly and
                // a late or null image is dropped. It is drawn 10 × 10, one square before the
                // mark's own scale.
                auto holder = weak.lock();
                if (!holder || image.isNull()) return;
                holder->graphics().clear();
                holder->graphics().image(image, QRectF(0, 0, 10, 10));
            });
        mark->setAlpha(seen(size) ? 1 : 0);
        holder(build, "tokenHolder")->addChild(mark);
        return;
    }
    const bool visible = seen(0);
    if (m.art) {
        auto& library = stage::ClipLibrary::shared();
        if (!library.has(m.art->toStdString())) return;
        mark = library.create(m.art->toStdString());
        mark->setRotation(m.rotation);
        // Entry size 1 gives width 100 and w = 11, one unit more than a square, so neighbours
        // overlap slightly. The clip then sits at at.x() - 5.5 + 5.5 = at.x(); with size 2, w is
        // 21 and it sits at at.x() - 5.
        const double w = m.width / 10.0 + 1, h = m.height / 10.0 + 1;
        mark->setPosition(at.x() - w / 2 + 5.5, at.y() - h / 2 + 5.5);
        mark->setAlpha(visible ? 1 : 0);
        holder(build, "indivHolder")->addChild(mark);
        return;
    }
    auto shape = Clip::make();
    const QColor colour(m.colour);
    if (m.kind == Kind::Rectangle) {
        const double w = m.width / 10.0 + 1, h = m.height / 10.0 + 1;
        shape->graphics().rect({at.x() - w / 2, at.y() - h / 2, w, h}, stage::Fill::solid(colour));
    } else {
        const double radius = m.width / 20.0;
        shape->graphics().ellipse({at.x() - radius, at.y() - radius, 2 * radius, 2 * radius},
                                  stage::Fill::solid(colour));
    }
    shape->setAlpha(visible ? m.alpha : 0);
    const auto kind = tiles::tileKindFromInt(m.blob);
    // Objects and edges go to holders so that complete() can lift them over the ground whatever
    // their zOrder; other kinds lie directly in the miniature.
    if (kind == tiles::TileKind::Object)
        holder(build, "indivHolder")->addChild(shape);
    else if (kind == tiles::TileKind::Edge)
        holder(build, "edgeHolder")->addChild(shape);
    else
        miniature_->addChild(shape);
}

void OverviewMap::complete(Build& build) {
    const auto& l = ctx_.layout;
    constexpr double r = core::Layout::appResizer;
    // Map position (0, 0) is drawn at minus the minimum: with minX = -40 the circle's centre is at
    // x = 40.
    auto origin = Clip::make("originMark");
    origin->graphics().ellipse({-build.list.minX - 7, -build.list.minY - 7, 14, 14},
                               stage::Fill::solid(kOriginColour));
    origin->setAlpha(0.35);
    // Added after the ground tiles but before the holders are raised below, so it covers the
    // ground and lies under edges, objects and tokens.
    miniature_->addChild(origin);

    const QRectF bounds = miniature_->boundsInParent();
    const double s = overviewFit(l.appWidth / r, l.appHeight / r, bounds.width(), bounds.height());
    miniature_->setScale(s);
    // Measured again because scaling about the clip's origin moves the content's centre. The shift
    // brings that centre to the middle of the area, plus 5 * s, half a square at the new scale.
    const QRectF scaled = miniature_->boundsInParent();
    miniature_->setPosition(
        miniature_->x() + (l.appWidth / 2.0 + l.leftAlign()) / r - scaled.center().x() + 5 * s,
        miniature_->y() + (l.appHeight / 2.0 + l.topAlign()) / r - scaled.center().y() + 5 * s);

    // Read before the bar is closed here, as killOverviewMap opens the bar again unless this says
    // it was closed beforehand.
    ovmBBPreClosed = ctx_.layers.bottomBar->y() == ctx_.shell.bottomBarMotion().bbClosePos();
    ctx_.shell.bottomBarMotion().bottomBarClose();
    miniature_->setAlpha(1);
    if (build.loadingShown)
        ctx_.shell.loading().loadingOff("makeOverviewMap");
    else
        stage::Clock::current().cancel(build.loadingTask);
    // Raising them in this order leaves tokens on top, then objects and art, then edges. A holder
    // that no mark needed is null.
    for (const auto& h : {build.edgeHolder, build.indivHolder, build.tokenHolder})
        if (h) miniature_->setChildIndex(*h, miniature_->numChildren() - 1);
    // Presses count from here on; while marks are still being drawn the sextant can close the
    // miniature, but no place can be picked.
    ctx_.shell.context().registry.addEL(container_, EventType::MouseDown,
                                        stage::Handler(this, &OverviewMap::downOverviewTiles),
                                        "downOverviewTiles");
}

// Starts the hold. The release is listened for on the stage, so it counts even when the pointer
// has left the container. The reset makes a new press wait the full holdMs.
void OverviewMap::downOverviewTiles() {
    ctx_.stage.removeEventListener(EventType::MouseUp, up_);
    ctx_.stage.addEventListener(EventType::MouseUp, up_);
    holdTimer_->reset();
    holdTimer_->setDelay(holdMs);
    holdTimer_->start();
}

// The release came before the timer fired: stopping the timer keeps moveToOVMCoords from running,
// and the overview closes without a new centre.
void OverviewMap::upOverviewTiles() {
    holdTimer_->stop();
    ctx_.stage.removeEventListener(EventType::MouseUp, up_);
    killOverviewMap();
}

// Runs when the hold timer completes and uses the pointer's place at that moment, not where the
// press began. The release listener goes first, so letting go afterwards does not count as a short
// press.
void OverviewMap::moveToOVMCoords() {
    ctx_.stage.removeEventListener(EventType::MouseUp, up_);
    if (!miniature_) return;
    const QPointF local = miniature_->globalToLocal(ctx_.stage.mousePosition());
    // Without marks there is no minimum to measure from, so a hold moves the view to the origin
    // wherever it lands.
    const bool empty = build_ && build_->list.marks.empty();
    const tiles::MapPoint centre = empty ? tiles::MapPoint{0, 0} : overviewCentre(local, minX_, minY_);
    auto& s = ctx_.state;
    s.view.moveTo({centre.x, centre.y});
    const qint64 now = ctx_.now ? ctx_.now() : 0;
    const std::vector<storage::Assignment> set{
        {"mapPanX", centre.x}, {"mapPanY", centre.y}, {"lastModified", static_cast<long long>(now)}};
    if (s.open.inGame())
        ctx_.db.updateDB(Db::User, now, "games", set, {"WHERE id = ?", {bound(s.open.gameId())}});
    else
        ctx_.db.updateDB(Db::User, now, "maps", set, {"WHERE id = ?", {bound(s.open.mapId())}});
    s.open.requestRebuild();
    killOverviewMap();
    centreChosen.notify();
}

// May be called with nothing open: the onOverviewMap test then skips the removal. Dropping build_
// is what stops scheduled runs when the overview closes half way through drawing.
void OverviewMap::killOverviewMap(bool insta) {
    listenToSextant(false);
    holdTimer_->stop();
    ctx_.stage.removeEventListener(EventType::MouseUp, up_);
    // complete() takes the overlay off itself, so this serves a build cut short, where made is
    // still below the number of marks.
    if (build_ && build_->loadingShown && build_->made < build_->list.marks.size())
        ctx_.shell.loading().loadingOff("killOverviewMap");
    if (build_) stage::Clock::current().cancel(build_->loadingTask);
    build_.reset();
    if (onOverviewMap) {
        onOverviewMap = false;
        auto going = container_;
        container_.reset();
        miniature_.reset();
        auto remove = [this, going, alive = std::weak_ptr<bool>(alive_)] {
            // The fade can outlast this object; alive_ then no longer locks, and the callback must
            // not touch its members.
            if (!alive.lock()) return;
            ctx_.shell.context().registry.killChild(going);
            if (ctx_.shell.pages().onMap()) showing.notify(false);
        };
        if (insta) {
            going->setAlpha(0);
            remove();
        } else {
            stage::tween(going, {{stage::TweenProperty::Alpha, 0}},
                         {.seconds = kFade / 48, .ease = stage::Ease::SineOut, .onComplete = remove});
        }
    }
    if (!ovmBBPreClosed) ctx_.shell.bottomBarMotion().bottomBarOpen();
}

}  // namespace vellane::maps
