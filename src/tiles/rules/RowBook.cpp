/*
 * Decides how tile rows change and lays those decisions over the stored rows, so that later
 * lookups see them before anything is written. Outside a swath, put fills press_ and changes_, and
 * takeChanges hands the list over. Within a swath, rows gather in batch_ and ids in the delete
 * lists until flush. Both overlays map a square and an id to a row, or to an empty optional for a
 * row that is gone. endSwath drops what was not flushed, so the last flush must come before it.
 */
#include "tiles/rules/RowBook.h"

#include <algorithm>

namespace vellane::tiles {

RowBook::RowBook(const TileRowSource& source, RowScope scope, Clock now)
    : source_(source), scope_(scope), now_(std::move(now)) {}

std::vector<TileRow> RowBook::tileRowsAt(MapPoint p) const {
    std::vector<TileRow> rows;
    for (auto& row : source_.rowsAt(p))
        if (row.isTile()) rows.push_back(std::move(row));
    // The batch comes after the press, so its version of an id wins. Ids a layer knows are taken
    // out before its rows go in: with 7 and 8 stored and a layer holding a new 7 and an empty 8,
    // only the new 7 is left.
    for (const Pending* layer : {&press_, &batch_}) {
        const auto it = layer->find(p);
        if (it == layer->end()) continue;
        const auto& changed = it->second;
        std::erase_if(rows, [&](const TileRow& r) { return changed.contains(r.id); });
        for (const auto& [id, row] : changed)
            if (row) rows.push_back(*row);
    }
    return rows;
}

// A null name matches a tile of any name; the first match is returned as a copy, so a change
// counts only once it is put.
std::optional<TileRow> RowBook::findTile(MapPoint p, const QString* name, qint64 zOrder) const {
    for (auto& row : tileRowsAt(p))
        if (row.zOrder == zOrder && (!name || row.tileName == *name)) return row;
    return std::nullopt;
}

// Asks the source directly, past both overlays, so that withdraw can tell a written row from one
// that exists only in the batch.
bool RowBook::isStored(MapPoint p, qint64 id) const {
    const auto rows = source_.rowsAt(p);
    return std::any_of(rows.begin(), rows.end(), [&](const TileRow& r) { return r.isTile() && r.id == id; });
}

qint64 RowBook::newId() {
    // Within a swath the highest id is read once and counted up from there.
    if (swathing_) {
        if (!swathItemId_) swathItemId_ = std::max(source_.highestId(), highestIdGiven_);
        highestIdGiven_ = ++*swathItemId_;
        return highestIdGiven_;
    }
    // Ids given but not yet written count too: with 10 as the highest stored id, two inserts in a
    // row give 11 and then 12.
    highestIdGiven_ = std::max(source_.highestId(), highestIdGiven_) + 1;
    return highestIdGiven_;
}

TileRow RowBook::fresh(MapPoint p, const QString& name, qint64 zOrder, TileKind kind) const {
    TileRow r;
    r.mapId = scope_.mapId;
    r.gameId = scope_.inGame ? scope_.gameId : 0;
    r.XX = p.x;
    r.YY = p.y;
    r.tileName = name;
    r.zOrder = zOrder;
    r.blob = storage::storedKind(kind);
    r.tokenOwner = scope_.owner;
    r.lastModified = now_();
    return r;
}

void RowBook::put(const TileRow& row, RowChange::Kind kind) {
    if (swathing_) {
        batch_[row.point()][row.id] = row;
        // The id is listed even for a new row. Local deletes run before the bulk insert, so a
        // changed row is replaced instead of stored twice.
        deleteList_.push_back(row.id);
        return;
    }
    // A deletion leaves an empty entry instead of none, because that entry is what hides the
    // stored row in tileRowsAt.
    press_[row.point()][row.id] = kind == RowChange::Kind::Delete ? std::nullopt : std::optional(row);
    changes_.push_back({kind, row});
}

void RowBook::withdraw(const TileRow& row) {
    if (!swathing_) {
        put(row, RowChange::Kind::Delete);
        return;
    }
    // A row gathered in this batch and never written leaves with its entry;
    // a written one is deleted locally and at the service.
    if (isStored(row.point(), row.id)) {
        deleteList_.push_back(row.id);
        deleteForGood_.push_back(row.id);
    }
    // The empty entry hides the row from later lookups and makes flush pass over it.
    batch_[row.point()][row.id] = std::nullopt;
}

qint64 RowBook::insert(MapPoint p, const QString& name, qint64 zOrder, TileKind kind, int rotation,
                       int variant, const QString& code) {
    qint64 id = 0;
    if (swathing_) {
        auto& there = swathThere_[p];
        const auto it = there.find(name);
        // Within a batch a square and name keep one id, so laying the same tile there again
        // overwrites its entry instead of adding a second row.
        id = it != there.end() ? it->second : (there[name] = newId());
    } else {
        id = newId();
    }
    TileRow row = fresh(p, name, zOrder, kind);
    row.id = id;
    row.rotationInt = normalisedRotation(rotation);
    row.whichTile = variant;
    row.tType = code;
    put(row, RowChange::Kind::Insert);
    return id;
}

bool RowBook::update(MapPoint p, const QString& name, qint64 zOrder, int rotation, int variant,
                     const QString& code) {
    std::optional<TileRow> row;
    if (swathing_) {
        // A row made in this batch is found by its square and name alone.
        const auto there = swathThere_.find(p);
        if (there != swathThere_.end()) {
            if (const auto id = there->second.find(name); id != there->second.end()) {
                const auto& batch = batch_[p];
                if (const auto g = batch.find(id->second); g != batch.end() && g->second) row = g->second;
            }
        }
    }
    // Reached outside a swath, and also when the batch holds no row of that name or has withdrawn
    // it.
    if (!row) row = findTile(p, &name, zOrder);
    if (!row) return false;
    row->rotationInt = normalisedRotation(rotation);
    row->whichTile = variant;
    row->tType = code;
    // The row may have been found by name alone and still carry another zOrder, so the caller's is
    // set here.
    if (swathing_) row->zOrder = zOrder;
    row->lastModified = now_();
    put(*row, RowChange::Kind::Update);
    return true;
}

bool RowBook::updateWithZ(MapPoint p, const QString& name, qint64 zOrder, qint64 newZOrder, int rotation,
                          int variant, const QString& code) {
    // The lookup needs the old zOrder. The id stays the same, so the put replaces the row under
    // its new one.
    auto row = findTile(p, &name, zOrder);
    if (!row) return false;
    row->rotationInt = normalisedRotation(rotation);
    row->whichTile = variant;
    row->tType = code;
    row->zOrder = newZOrder;
    row->lastModified = now_();
    put(*row, RowChange::Kind::Update);
    return true;
}

bool RowBook::moveZ(MapPoint p, qint64 zOrder, qint64 newZOrder) {
    auto row = findTile(p, nullptr, zOrder);
    if (!row) return false;
    row->zOrder = newZOrder;
    row->lastModified = now_();
    put(*row, RowChange::Kind::Update);
    return true;
}

bool RowBook::remove(MapPoint p, qint64 zOrder) {
    const auto row = findTile(p, nullptr, zOrder);
    if (!row) return false;
    withdraw(*row);
    return true;
}

// With no rows at all the lowest counts as 0 and the first result is -1. A stored row deleted in
// an overlay can still count through the source, which only makes the result lower than needed.
qint64 RowBook::nextLowerZOrder() {
    auto lowest = [&] {
        std::optional<qint64> low = source_.lowestZOrder();
        for (const Pending* layer : {&press_, &batch_})
            for (const auto& [p, rows] : *layer)
                for (const auto& [id, row] : rows)
                    if (row && (!low || row->zOrder < *low)) low = row->zOrder;
        return low.value_or(0);
    };
    if (!swathing_) return lowest() - 1;
    // Read once per swath and counted down from there: a lowest of -3 gives -4, then -5. The
    // counter outlives each flush and is reset by endSwath.
    if (!minimumZSwath_) minimumZSwath_ = lowest();
    return --*minimumZSwath_;
}

// The overlay is dropped here, so until the caller has written the returned list, lookups show the
// old rows and ids could repeat.
std::vector<RowChange> RowBook::takeChanges() {
    press_.clear();
    // Written from now on: the stored rows give the next id, also one freed by a removal.
    if (!swathing_) highestIdGiven_ = 0;
    return std::exchange(changes_, {});
}

void RowBook::beginSwath() {
    swathing_ = true;
}

SwathFlush RowBook::flush(std::optional<SquareBounds> erased) {
    SwathFlush f;
    f.time = now_();
    // An id put several times in a batch is listed several times; here it is kept once, in order
    // of first appearance.
    for (qint64 id : deleteList_)
        if (std::find(f.localDeletes.begin(), f.localDeletes.end(), id) == f.localDeletes.end())
            f.localDeletes.push_back(id);

    std::vector<MapPoint> squares;
    for (const auto& [p, rows] : batch_) squares.push_back(p);
    // batch_ has no order of its own, so squares are sorted by y and then x: (200, 100) comes
    // before (100, 200).
    std::sort(squares.begin(), squares.end(),
              [](MapPoint a, MapPoint b) { return std::pair(a.y, a.x) < std::pair(b.y, b.x); });
    for (MapPoint p : squares) {
        // Ids from these squares are still in localDeletes, so leaving their rows out is what
        // erases them.
        if (erased && erased->contains(p)) continue;
        for (const auto& [id, row] : batch_[p])
            if (row) f.rows.push_back(*row);
    }
    f.serviceDeletes = erased ? f.localDeletes : deleteForGood_;

    batch_.clear();
    swathThere_.clear();
    deleteList_.clear();
    deleteForGood_.clear();
    // The next id reads the source again, while highestIdGiven_ stays as a floor under it.
    swathItemId_.reset();
    return f;
}

void RowBook::endSwath() {
    swathing_ = false;
    minimumZSwath_.reset();
    batch_.clear();
    swathThere_.clear();
    deleteList_.clear();
    deleteForGood_.clear();
    swathItemId_.reset();
    // Changes still waiting hold ids the source does not know yet, so the floor is kept for them.
    if (changes_.empty()) highestIdGiven_ = 0;
}

}  // namespace vellane::tiles
