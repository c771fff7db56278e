#pragma once

#include "tiles/rules/MapGeometry.h"
#include "tiles/rules/TileRow.h"

#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vellane::tiles {

// What the tile rules read of the stored rows of the open map or game.
class TileRowSource {
public:
    virtual ~TileRowSource() = default;
    // Every stored row at the point, tokens included; the rules pick tiles.
    virtual std::vector<TileRow> rowsAt(MapPoint p) const = 0;
    virtual qint64 highestId() const = 0;  // 0 when there are no rows
    virtual std::optional<qint64> lowestZOrder() const = 0;
};

// One change of a stored row that a press decided. The writer applies them
// in order, in one transaction, matching a row by id, map, game, owner and
// kind, stamps the map (game) with the last change's time and hands each to
// the upload queue.
struct RowChange {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Insert;
    TileRow row;
    friend bool operator==(const RowChange&, const RowChange&) = default;
};

// The rows of one batch of a swath or room, ready to write and to send.
struct SwathFlush {
    qint64 time = 0;
    std::vector<qint64> localDeletes;    // delete these local rows first
    std::vector<qint64> serviceDeletes;  // POST .../delete with these, then the PUT
    std::vector<TileRow> rows;           // bulk insert and PUT
    bool empty() const { return localDeletes.empty() && rows.empty(); }
};

struct RowScope {
    qint64 mapId = 0;
    qint64 gameId = 0;
    bool inGame = false;
    qint64 owner = 0;  // the account that edits
};

// Squares of a swath rectangle, to tell the neighbours a swath erase changed
// from the tiles it erased.
struct SquareBounds {
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool contains(MapPoint p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
};

// The storing rules of tile rows: new ids, finding the row of a tile, and,
// while a swath or room is laid, gathering rows into batches instead of
// writing them. Outside a swath the decided changes wait in `takeChanges`
// until the caller has written them.
class RowBook {
public:
    using Clock = std::function<qint64()>;
    RowBook(const TileRowSource& source, RowScope scope, Clock now);

    const RowScope& scope() const { return scope_; }

    // A new row; gives its id.
    qint64 insert(MapPoint p, const QString& name, qint64 zOrder, TileKind kind, int rotation, int variant,
                  const QString& code);
    // New rotation, variant and code of the tile at p with that name and zOrder.
    bool update(MapPoint p, const QString& name, qint64 zOrder, int rotation, int variant,
                const QString& code);
    // The same with a new zOrder (push down).
    bool updateWithZ(MapPoint p, const QString& name, qint64 zOrder, qint64 newZOrder, int rotation,
                     int variant, const QString& code);
    // Only a new zOrder (area stacking order).
    bool moveZ(MapPoint p, qint64 zOrder, qint64 newZOrder);
    bool remove(MapPoint p, qint64 zOrder);

    // The zOrder for a tile sent to the bottom of its layer.
    qint64 nextLowerZOrder();

    // The rows the rules see at a point: stored, with this press's or
    // batch's changes laid over them; tiles only.
    std::vector<TileRow> tileRowsAt(MapPoint p) const;

    std::vector<RowChange> takeChanges();

    // Swath and room laying.
    void beginSwath();
    bool swathing() const { return swathing_; }
    std::size_t gatheredIds() const { return deleteList_.size(); }
    // Hands over the batch; the caller writes it before the next press.
    // In an erase only rows outside `erased` are written again.
    SwathFlush flush(std::optional<SquareBounds> erased = std::nullopt);
    void endSwath();

private:
    using Pending = std::unordered_map<MapPoint, std::map<qint64, std::optional<TileRow>>, MapPointHash>;

    std::optional<TileRow> findTile(MapPoint p, const QString* name, qint64 zOrder) const;
    bool isStored(MapPoint p, qint64 id) const;
    qint64 newId();
    void put(const TileRow& row, RowChange::Kind kind);
    void withdraw(const TileRow& row);
    TileRow fresh(MapPoint p, const QString& name, qint64 zOrder, TileKind kind) const;

    const TileRowSource& source_;
    RowScope scope_;
    Clock now_;

    Pending press_;  // the changes decided and not yet taken
    Pending batch_;  // the rows gathered by a swath since its last flush
    std::vector<RowChange> changes_;
    qint64 highestIdGiven_ = 0;

    bool swathing_ = false;
    std::vector<qint64> deleteList_;
    std::vector<qint64> deleteForGood_;
    std::unordered_map<MapPoint, std::map<QString, qint64>, MapPointHash> swathThere_;
    std::optional<qint64> swathItemId_;
    std::optional<qint64> minimumZSwath_;
};

}  // namespace vellane::tiles
