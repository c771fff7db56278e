/*
 * Shows a window of squares of a map and keeps it filled while the map is dragged or glides. build
 * lays the window from the stored rows; after that press, dragTick, release and glideTick move the
 * content, and checkMapCoords adds and drops lines of squares until the window fits the view
 * again. Squares and tiles go through the tile engine first, and applyScene then brings its scene
 * to the clips and its row changes to the hook or the database. The window's bounds are also the
 * source of the stored pans, so they have to be up to date before calculateMapPans runs. build has
 * to come before streaming, and attach before the stage's mouse release is heard.
 */
#include "maps/view/MapView.h"

#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Clock.h"
#include "platform/stage/Stage.h"

#include <cmath>

namespace vellane::maps {

using stage::Clip;
using stage::ClipPtr;
using stage::EventType;
using tiles::Layer;

namespace {

// Interval of the drag timer and the glide timer alike. The glide's speed and resistance count per
// tick, so another interval also changes how fast a glide runs and dies down.
constexpr double kDragSampleMs = 5;
constexpr double kMapDragBuffer = 15;  // stage units before a press becomes a drag
// The longest wait between two pointer events of a moving finger; a pointer
// still for longer is resting, and its ticks count as no movement.
constexpr double kMaxPointerGapMs = 50;

// A class the library lacks gives an empty clip, so callers can place, name and add the result
// without a null check.
ClipPtr makeOrPlain(const std::string& className) {
    auto& library = stage::ClipLibrary::shared();
    return library.has(className) ? library.create(className) : Clip::make();
}

}  // namespace

// rows_, zoom_ and pan_ are read from options_, so options_ has to be declared before them in the
// class. The book is made before the engine, which takes a reference to it.
MapView::MapView(MapViewOptions options, MapViewHooks hooks)
    : options_(std::move(options)),
      hooks_(std::move(hooks)),
      rows_(*options_.db, options_.scope),
      zoom_(options_.zoom),
      pan_(options_.pan) {
    // Static, so that a reference to the empty catalogue stays valid for as long as an engine may
    // hold it.
    static const tiles::TileCatalogue kNoTiles;
    book_ = std::make_unique<tiles::RowBook>(rows_,
                                             tiles::RowScope{options_.scope.mapId, options_.scope.gameId,
                                                             options_.scope.inGame(), options_.editor},
                                             [this] { return now(); });
    // Without a random source the middle of the range is taken: (5, -5) gives -5 + 10 / 2 = 0, the
    // same on each build.
    auto random = options_.random
                      ? options_.random
                      : tiles::RandomSource([](int high, int low) { return low + (high - low) / 2; });
    engine_ = std::make_unique<tiles::TileEngine>(
        squares_, options_.catalogue ? *options_.catalogue : kNoTiles, *book_, loaded_, random);
    engine_->context.inGame = options_.scope.inGame();
    engine_->context.host = options_.host;
    engine_->context.zoom = zoom_;
    content_ = options_.content ? options_.content : makeOrPlain("MapActual_pg");
    if (!options_.content) content_->setName("MapActual_pg");
    dragTimer_ = std::make_unique<stage::Timer>(kDragSampleMs);
    dragTimer_->addEventListener(EventType::Timer, [this] { dragTick(); });
    momentumTimer_ = std::make_unique<stage::Timer>(kDragSampleMs);
    momentumTimer_->addEventListener(EventType::Timer, [this] { glideTick(); });
}

MapView::~MapView() {
    *alive_ = false;
    // Both timers and the listeners call into this object, so they are stopped and removed before
    // its members go.
    detach();
}

// Null when the content has no clip of that name. partOf and dropToken use the result unchecked,
// so makeLayers must have run before them.
ClipPtr MapView::layer(const char* name) const {
    auto found = content_->find(name);
    return std::dynamic_pointer_cast<Clip>(found);
}

bool MapView::gliding() const {
    return momentumTimer_->running();
}

// --- building -------------------------------------------------------------

void MapView::makeLayers() {
    // The editor-made placeholder and any earlier build go.
    content_->removeChildren();
    auto squares = Clip::make("squares");
    auto blob = Clip::make("blob");
    blob->setBlendMode(stage::BlendMode::Layer);
    auto edge = Clip::make("edge");
    auto indiv = Clip::make("indiv");
    indiv->setBlendMode(stage::BlendMode::Layer);
    auto pin = makeOrPlain("MapPin00");
    pin->setName("MapPin00");
    pin->setMouseEnabled(false);
    if (auto* c = dynamic_cast<Clip*>(pin.get())) c->setMouseChildren(false);
    pin->setRotation(options_.random ? options_.random(5, -5) : 0);
    pin->setVisible(options_.centrePin);
    auto tokens = Clip::make("tokens");
    for (const ClipPtr& c : {squares, blob, edge, indiv}) content_->addChild(c);
    content_->addChild(pin);
    content_->addChild(tokens);
    // Index 0 of partOf is the "squares" layer, which holds the parchment; the tile layers are
    // therefore shifted by one, and a Layer value of 0 lands on "blob".
    clips_ = std::make_unique<tiles::TileClips>(
        [this](Layer l, MapPoint p) { return partOf(1 + static_cast<int>(l), p); }, options_.art);
    clips_->artArrived = [this, alive = std::weak_ptr<bool>(alive_)](const QString& tile, const QString& art,
                                                                     int variant) {
        if (alive.lock()) loaded_.record(tile, art, variant);
    };
}

// Plain division rounds towards zero and would put -50 and 50 into the same cell. With a side of
// 400, -50 gives -((50 + 399) / 400) = -1, and -400 gives -1 as well, while 0 to 399 give 0.
MapPoint MapView::cellOf(MapPoint p) const {
    auto floorDiv = [](int v, int d) { return v >= 0 ? v / d : -((-v + d - 1) / d); };
    return {floorDiv(p.x, cellSide_), floorDiv(p.y, cellSide_)};
}

// Parts are made on first use, so a cell without edges, say, has no clip on that layer. The lookup
// also creates a missing cell with its default count, which is why addAMapSquare counts a square
// before it asks for a part.
ClipPtr MapView::partOf(int layerIndex, MapPoint p) {
    static const char* kLayers[] = {"squares", "blob", "edge", "indiv"};
    Cell& cell = cells_[cellOf(p)];
    ClipPtr& part = cell.parts[static_cast<std::size_t>(layerIndex)];
    if (!part) {
        part = Clip::make();
        part->setMouseChildren(false);  // a press on a cell reaches the map content as one
        const int full = (cellSide_ / kLatticeStep) * (cellSide_ / kLatticeStep);
        // Only a cell with all its lattice points counted is cached as a bitmap; one still being
        // filled or emptied would have its bitmap redrawn with each square.
        part->setCacheAsBitmap(cell.records == full);
        layer(kLayers[layerIndex])->addChild(part);
    }
    return part;
}

// Keeps the number of full squares in a cell. Each change switches the bitmap caching of the parts
// made so far, and at 0 the parts leave their layers and the cell is forgotten.
void MapView::countRecord(MapPoint p, int delta) {
    const MapPoint at = cellOf(p);
    Cell& cell = cells_[at];
    cell.records += delta;
    const int full = (cellSide_ / kLatticeStep) * (cellSide_ / kLatticeStep);
    for (const ClipPtr& part : cell.parts)
        if (part) part->setCacheAsBitmap(cell.records == full);
    if (cell.records > 0) return;
    for (const ClipPtr& part : cell.parts)
        if (part) part->removeFromParent();
    // Comes last, because `cell` refers to the entry that is erased here.
    cells_.erase(at);
}

// The tiles sit two levels down, inside the cell parts of the layer. A layer that does not exist
// gives an empty list.
std::vector<stage::DisplayObjectPtr> MapView::tilesOf(const char* layerName) const {
    std::vector<stage::DisplayObjectPtr> out;
    if (auto l = layer(layerName))
        for (const auto& part : l->children())
            if (auto* c = dynamic_cast<Clip*>(part.get()))
                for (const auto& tile : c->children()) out.push_back(tile);
    return out;
}

void MapView::build() {
    squares_.clear();
    parchments_.clear();
    // The keys depend on cellSide_, so the old cells have to go before the side changes with the
    // zoom.
    cells_.clear();
    // A cell is some 400 stage units across, whole squares of the map.
    cellSide_ = 400 * std::max(1, zoom_ / 2);
    makeLayers();
    engine_->context.zoom = zoom_;
    size_ = maps::windowSize(options_.area, zoom_);
    bounds_ = builtBounds(size_, pan_);
    initialCoords_ = prevMapCoords_ = firstSquare(size_, pan_);
    content_->setScale(1.0 / zoom_);

    // One read for the whole window instead of one a square.
    const auto positions = buildPositions(size_, pan_);
    // The box starts as the pan point itself and grows to enclose each position, so the read below
    // covers the whole window.
    int x0 = pan_.x, x1 = pan_.x, y0 = pan_.y, y1 = pan_.y;
    for (MapPoint p : positions) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const RowsByPoint rows = rows_.rowsIn(x0, x1, y0, y1);
    for (MapPoint p : positions) {
        auto it = rows.find(p);
        addAMapSquare(p, it == rows.end() ? nullptr : &it->second);
    }
    setContentPos(contentPosition(options_.area, pan_, zoom_));
    // Taken from all rows of the map, not only those in the window: with a highest zOrder of 41
    // the next one is 42, on an empty map 1.
    engine_->currTileZIndex = rows_.highestZOrder() + 1;
    applyScene();
}

void MapView::rebuild(int zoom, MapPoint pan) {
    // A glide still running would push the newly built content along. Its pans are not stored, as
    // the new pan replaces them.
    killMomentum(false);
    zoom_ = zoom;
    pan_ = pan;
    build();
}

void MapView::addAMapSquare(MapPoint p, const std::vector<TileRow>* rows) {
    // A square already laid is left alone, so its count rises only once and its rows are not
    // placed twice. A record that exists but is not full goes on to be filled.
    if (const auto* existing = squares_.find(p); existing && existing->full) return;
    auto& record = squares_.addSquare(p);
    countRecord(p, 1);
    if (record.parchment) {
        auto parch = makeOrPlain("ParchPart_" + std::to_string(options_.background));
        parch->setPosition(p.x, p.y);
        parch->setMouseChildren(false);
        if (hooks_.squareAlpha) parch->setAlpha(hooks_.squareAlpha(p));
        partOf(0, p)->addChild(parch);
        parchments_[p] = parch;
    }
    if (rows)
        for (const TileRow& row : *rows) loadRow(row);
}

void MapView::loadRow(const TileRow& row) {
    if (row.kind() == tiles::TileKind::Token) {
        dropToken(row);
        return;
    }
    // Only enters the tile in the engine's scene; the clips follow at the next applyScene.
    engine_->placeTile(row);
}

// Tokens are drawn by the token builder. One whose design is gone takes its
// rows of this map with it, locally only.
void MapView::dropToken(const TileRow& row) {
    // Without a drawing hook nothing is known about the design, so the rows must stay.
    if (!hooks_.drawToken) return;
    if (hooks_.drawToken(row, *layer("tokens"))) return;
    const qint64 t = now();
    auto& db = *options_.db;
    const auto& scope = options_.scope;
    // The delete and the new lastModified of the game or map go through together or not at all.
    // The game branch matches on gameId and tokenId alone, without mapId.
    auto tx = db.transaction(storage::Db::User);
    if (scope.inGame()) {
        db.deleteFromDB(t, storage::Db::User, "gameData",
                        {"WHERE gameId = ? AND tokenId = ?",
                         {static_cast<long long>(scope.gameId), static_cast<long long>(row.tokenId)}});
        db.updateDB(storage::Db::User, t, "games", {{"lastModified", static_cast<long long>(t)}},
                    {"WHERE id = ?", {static_cast<long long>(scope.gameId)}});
    } else {
        db.deleteFromDB(t, storage::Db::User, "mapData",
                        {"WHERE mapId = ? AND tokenId = ?",
                         {static_cast<long long>(scope.mapId), static_cast<long long>(row.tokenId)}});
        db.updateDB(storage::Db::User, t, "maps", {{"lastModified", static_cast<long long>(t)}},
                    {"WHERE id = ?", {static_cast<long long>(scope.mapId)}});
    }
    tx.commit();
}

// Takes the square's clips away first and its record last, since the record's lists say which
// clips to remove. A point without a record is no error: applyStep asks for such points on a
// diagonal step.
void MapView::removeAMapSquare(MapPoint p) {
    auto* record = squares_.find(p);
    if (!record) return;
    if (auto it = parchments_.find(p); it != parchments_.end()) {
        it->second->removeFromParent();
        parchments_.erase(it);
    }
    for (const auto& t : record->blob) clips_->remove(Layer::Area, t.zOrder);
    for (const auto& t : record->indiv) clips_->remove(Layer::Object, t.zOrder);
    for (const auto& t : record->edge)
        if (t) clips_->remove(Layer::Edge, t->zOrder);
    // Tokens anchored on the square go with it: an X2 stands in the middle
    // of the 2 × 2 block whose top-left square it names, the others on it.
    if (auto tokens = layer("tokens")) {
        // Collected first and removed afterwards, so that the list of children does not change
        // while it is walked.
        std::vector<stage::DisplayObjectPtr> going;
        for (const auto& token : tokens->children()) {
            const auto* d = token->findData<MapTokenData>();
            if (!d) continue;
            // For the square (100, 200) an X2 is looked for at (150, 250), the other sizes at
            // (100, 200). The comparison is exact, so a token standing between these points stays.
            const MapPoint anchor = d->tSize == "X2" ? MapPoint{p.x + 50, p.y + 50} : p;
            if (token->x() == anchor.x && token->y() == anchor.y) going.push_back(token);
        }
        for (const auto& token : going) tokens->removeChild(*token);
    }
    // Copied before removeSquare ends the record. Only full squares were counted, so only they are
    // counted down.
    const bool full = record->full;
    squares_.removeSquare(p);
    if (full) countRecord(p, -1);
}

// Scene entries the clips do not handle are passed on through otherChanges. Row changes all go to
// rowChanges when that hook is set; without it only the deletions are written here and the other
// kinds are dropped.
void MapView::applyScene() {
    if (!clips_) return;
    auto rest = clips_->apply(engine_->takeScene());
    if (!rest.empty() && hooks_.otherChanges) hooks_.otherChanges(std::move(rest));
    auto changes = book_->takeChanges();
    if (changes.empty()) return;
    if (hooks_.rowChanges) {
        hooks_.rowChanges(std::move(changes));
        return;
    }
    std::vector<qint64> gone;
    for (const auto& c : changes)
        if (c.kind == tiles::RowChange::Kind::Delete) gone.push_back(c.row.id);
    rows_.deleteIds(gone, now());
}

// --- streaming ------------------------------------------------------------

void MapView::setContentPos(QPointF pos) {
    content_->setPosition(pos.x(), pos.y());
    // While the map is dragged or glides, listeners hear of the new position before checkMapCoords
    // has streamed the squares for it.
    signals_.moved.notify(pos);
}

void MapView::moveContentTo(QPointF pos) {
    setContentPos(pos);
    checkMapCoords();
}

// The window follows the view; a fast move is caught up at once, so that
// it leaves no holes.
void MapView::checkMapCoords() {
    // The size is still 0 before the first build, when there is no window to move.
    if (size_.width == 0) return;
    // One pass shifts the window by a single lattice step on each axis, so a fast move takes
    // several. The cap ends the loop should the steps never settle.
    for (int guard = 0; guard < 10'000; ++guard) {
        const StreamStep step =
            streamStep(options_.area, {content_->x(), content_->y()}, zoom_, size_, bounds_);
        if (!step.any()) break;
        applyStep(step);
        // A square that a later step takes away again must find the clips
        // of its tiles drawn, or they would stay on the layers without it.
        applyScene();
    }
    // Also brings out what the engine had waiting when no step was needed.
    applyScene();
}

// Moves the window one lattice step, dropping the line behind and adding the one ahead. On a
// diagonal step the column pass already runs over the new rows, so it lays the new corner, and the
// row pass finds that square full and skips it.
void MapView::applyStep(StreamStep s) {
    const WindowBounds next = stepped(bounds_, s);
    const int z = zoom_;
    // True on a whole square line whose number divides by the zoom. At zoom 2, 400 passes (4 % 2
    // is 0), 300 does not (3 % 2 is 1), and neither does 450, which is no multiple of 100.
    auto carries = [z](int line) { return (line / 100) % z == 0 && line % 100 == 0; };
    if (s.x != 0) {
        const int newCol = s.x > 0 ? bounds_.maxX + kLatticeStep : bounds_.minX - kLatticeStep;
        const int oldCol = s.x > 0 ? bounds_.minX : bounds_.maxX;
        if (carries(newCol)) prevMapCoords_.x += s.x * 100 * z;
        const RowsByPoint rows = rows_.rowsIn(newCol, newCol, next.minY, next.maxY);
        for (int y = next.minY; y <= next.maxY; y += kLatticeStep) {
            removeAMapSquare({oldCol, y});
            auto it = rows.find({newCol, y});
            addAMapSquare({newCol, y}, it == rows.end() ? nullptr : &it->second);
        }
    }
    if (s.y != 0) {
        const int newRow = s.y > 0 ? bounds_.maxY + kLatticeStep : bounds_.minY - kLatticeStep;
        const int oldRow = s.y > 0 ? bounds_.minY : bounds_.maxY;
        if (carries(newRow)) prevMapCoords_.y += s.y * 100 * z;
        const RowsByPoint rows = rows_.rowsOnRow(newRow, next.minX, next.maxX, kLatticeStep);
        for (int x = next.minX; x <= next.maxX; x += kLatticeStep) {
            // x runs over the new columns, so the step is taken back to reach the old ones. That
            // includes the old corner, which the column pass left because oldRow is outside the
            // new bounds.
            removeAMapSquare({x - s.x * kLatticeStep, oldRow});
            auto it = rows.find({x, newRow});
            addAMapSquare({x, newRow}, it == rows.end() ? nullptr : &it->second);
        }
    }
    // Set only now, since both passes work out their old and new lines from the former bounds.
    bounds_ = next;
}

// The pan comes from the window's bounds and not from the content's position, so streaming has to
// be finished first.
void MapView::calculateMapPans() {
    pan_ = pansOf(bounds_, zoom_);
    storePans();
}

void MapView::storePans() {
    auto& db = *options_.db;
    const auto& scope = options_.scope;
    const std::vector<storage::Assignment> set{{"mapPanX", pan_.x}, {"mapPanY", pan_.y}};
    // A game's pans belong to its current map; if the game has moved on to another one, the
    // condition matches no row and nothing is overwritten.
    if (scope.inGame())
        db.updateDB(storage::Db::User, now(), "games", set,
                    {"WHERE id = ? AND currentMap = ?",
                     {static_cast<long long>(scope.gameId), static_cast<long long>(scope.mapId)}});
    else
        db.updateDB(storage::Db::User, now(), "maps", set,
                    {"WHERE id = ?", {static_cast<long long>(scope.mapId)}});
    signals_.pansStored.notify(pan_);
}

// --- the drag -------------------------------------------------------------

void MapView::attach(stage::Stage& stage) {
    // Attaching a second time must not leave the earlier listeners in place, or one press would be
    // handled twice.
    detach();
    stage_ = &stage;
    content_->addEventListener(EventType::MouseDown, stage::Handler(this, &MapView::press));
    // Listened for on the stage, because the pointer may have left the map by then. The handler is
    // kept in stageUp_ so that detach can remove this very one, and releases without a press here
    // are ignored.
    stageUp_ = stage::Handler([this] {
        if (press_) release();
    });
    stage.addEventListener(EventType::MouseUp, *stageUp_);
}

void MapView::detach() {
    content_->removeEventListener(EventType::MouseDown, stage::Handler(this, &MapView::press));
    if (stage_ && stageUp_) stage_->removeEventListener(EventType::MouseUp, *stageUp_);
    stageUp_.reset();
    stage_ = nullptr;
    // Stops a glide directly, without killMomentum, so its pans are not stored.
    dragTimer_->stop();
    momentumTimer_->stop();
}

// Given in the coordinates of the content's parent, the same ones as the content's x and y. In the
// content's own coordinates the reading would change whenever the map moves under a still pointer.
QPointF MapView::pointer() const {
    const QPointF p = stage_ ? stage_->mousePosition() : QPointF();
    const Clip* parent = content_->parent();
    return parent ? parent->globalToLocal(p) : p;
}

void MapView::press() {
    // draggingMap stays true after release while the map glides, so this is also how a press
    // catches a running glide.
    if (draggingMap) {
        killMomentum(true);
        // Has to follow killMomentum, which clears the flag; showIndicatorBox below reads it and
        // then draws no box.
        justStoppedMomentum = isMoving(mapV);
    }
    draggingMap = false;
    const QPointF at = pointer();
    const QPointF content{content_->x(), content_->y()};
    press_ = Press{.offset = at - content,
                   .point = at,
                   .lastPointer = at,
                   .lastPointerMs = stage::Clock::current().now(),
                   .lastContent = content};
    showIndicatorBox();
    signals_.pressed.notify();
    // Read after `pressed` was notified, so a listener can still set it and keep the drag timer
    // from starting.
    if (movingAMapToken) return;
    dragTimer_->reset();
    dragTimer_->start();
}

// Where the brush will land: a box on the pressed square, for tools only
// when the press is near the square's centre.
void MapView::showIndicatorBox() {
    using tiles::BrushTool;
    using tiles::TileKind;
    if (justStoppedMomentum || !engine_->hasBrush()) return;
    const tiles::Brush& brush = engine_->brush();
    const BrushTool tool = brush.tool();
    if (brush.tileIsBlob() == TileKind::Edge || tool == BrushTool::None || tool == BrushTool::Token ||
        tool == BrushTool::Pathbreaker)
        return;
    // An object tile needs a press near the centre whatever the tool; the switch can add this
    // condition but never lifts it.
    bool nearOnly = brush.tileIsBlob() == TileKind::Object;
    switch (tool) {
        case BrushTool::Eraser:
        case BrushTool::Doormaker:
        case BrushTool::Windowmaker:
        case BrushTool::Rotate:
        case BrushTool::DownTile:
        case BrushTool::CycleArtwork:
        case BrushTool::SelectTile:
        case BrushTool::MoveTile:
            nearOnly = true;
            break;
        default:
            break;
    }
    const QPointF p = content_->globalToLocal(stage_ ? stage_->mousePosition() : QPointF());
    const MapPoint centre = tiles::nearestSquareCentre(p.x(), p.y());
    const bool near =
        std::abs(p.x() - centre.x) <= tiles::kEdgeeGap && std::abs(p.y() - centre.y) <= tiles::kEdgeeGap;
    if (nearOnly && !near) return;
    auto box = makeOrPlain("LayTileIndicatorBox");
    box->setName("iBox");
    // From the centre back to the top-left corner of a square 100 wide: a centre of (150, 250)
    // puts the box at (100, 200).
    box->setPosition(centre.x - 50, centre.y - 50);
    box->setMouseEnabled(false);
    box->setMouseChildren(false);
    content_->addChild(box);
}

// showIndicatorBox adds a box without looking for an earlier one, so several may be there under
// the same name.
void MapView::removeIBox() {
    while (auto box = content_->find("iBox")) content_->removeChild(*box);
}

void MapView::dragTick() {
    if (!press_) return;
    Press& p = *press_;
    const QPointF at = pointer();
    const double now = stage::Clock::current().now();
    const bool fresh = at != p.lastPointer;
    if (fresh) {
        // With events 16 ms apart the gap is 16: ticks 5, 10 and 15 ms after an event are skipped,
        // and one at 20 ms with the pointer unmoved counts as rest. After a pause of 300 ms the
        // gap is held at 50.
        p.pointerGapMs = std::min(now - p.lastPointerMs, kMaxPointerGapMs);
        p.lastPointerMs = now;
    }
    p.lastPointer = at;
    // Ticks come faster than pointer events: a repeat within one event gap
    // is no news, but one beyond it is a resting finger.
    const bool between = !fresh && now - p.lastPointerMs <= p.pointerGapMs;
    const QPointF content{content_->x(), content_->y()};
    if (!p.started) {
        // The change of this offset is the way the pointer has gone since the press. Pressed at an
        // offset of (30, 40), an offset of (45, 40) is still a press, and (46, 40) starts the
        // drag.
        const QPointF off = at - content;
        if (std::abs(off.x() - p.offset.x()) <= kMapDragBuffer &&
            std::abs(off.y() - p.offset.y()) <= kMapDragBuffer)
            return;
        p.started = true;
        draggingMap = true;
        // Taken anew at the start of the drag, so that the map follows from where it is. With the
        // offset of the press it would jump by the distance already gone, 16 units in the example
        // above.
        p.dragOffset = off;
        removeIBox();
        signals_.dragStarted.notify();
        if (hooks_.blockersOn) hooks_.blockersOn();
    } else if (between) {
        return;
    }
    if (!mapCurrentlyLocked) {
        setContentPos(at - p.dragOffset);
        // Measured from the content's position, so a resting pointer adds a movement of zero and
        // the older ones are gradually pushed out before glideFrom reads them.
        p.deltas.push_back(QPointF(content_->x(), content_->y()) - p.lastContent);
        while (p.deltas.size() > static_cast<std::size_t>(kDeltasKept)) p.deltas.pop_front();
    }
    p.lastContent = {content_->x(), content_->y()};
    checkMapCoords();
}

void MapView::release(bool leftThePage) {
    if (!press_) return;
    // Takes in what the pointer did since the last tick. It needs press_, so the press is copied
    // and reset only afterwards, and the copy then also knows of a drag that started in this very
    // call.
    dragTick();
    checkMapCoords();
    const Press p = *press_;
    press_.reset();
    // Only a drag that started has switched the blockers on.
    if (p.started && hooks_.blockersOff) hooks_.blockersOff();
    dragTimer_->stop();
    // Stored even if a glide follows, which stores them again when killMomentum ends it.
    calculateMapPans();
    if (mapCurrentlyLocked || !dragMomentumOn || leftThePage) return;
    const auto glide = glideFrom(p.deltas, p.point, pointer());
    // There is no glide without movements, as after a plain click.
    if (!glide) return;
    mapV = glide->speed;
    if (!glide->starts) return;
    glideSpeed_ = glide->speed;
    momentumTimer_->reset();
    momentumTimer_->start();
}

// Moves first and slows down afterwards: a speed of 10 moves the map by 10, 7 and then 4.9 units.
// The glide ends once the reduced speed is within the limit on both axes.
void MapView::glideTick() {
    setContentPos(QPointF(content_->x(), content_->y()) + glideSpeed_);
    glideSpeed_ *= kMapResistance;
    if (glideEnded(glideSpeed_)) killMomentum(true);
    checkMapCoords();
}

void MapView::killMomentum(bool updatePans) {
    // Read before the timer stops. If no glide was running, the map has not moved since release
    // stored the pans, so they are not written again.
    const bool wasGliding = momentumTimer_->running();
    momentumTimer_->stop();
    if (wasGliding && updatePans) calculateMapPans();
    draggingMap = false;
    justStoppedMomentum = false;
}

}  // namespace vellane::maps
