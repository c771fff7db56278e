#pragma once

#include "tiles/rules/TileEngine.h"

#include <functional>
#include <optional>
#include <vector>

namespace vellane::tiles {

// The size indicator's label while a rectangle is dragged out: "W x H",
// columns then rows.
QString swathLabel(MapPoint start, MapPoint moving);

// The box that covers the dragged rectangle, in map units.
struct SwathBox {
    int x = 0, y = 0, width = 100, height = 100;
};
SwathBox swathBox(MapPoint start, MapPoint moving);

SquareBounds sortedBounds(MapPoint a, MapPoint b);

// How the size indicator stands: larger at zoom 2, and then a quarter larger
// at every zoom; turned 45 degrees, or with the room, its label upright.
struct IndicatorLook {
    double scale = 1.25;
    int rotation = 45;
    int labelRotation = -45;
};
IndicatorLook indicatorLook(int zoom, std::optional<int> roomRotation);

// from, from + step, ... up to and including the first value not below `to`.
std::vector<int> swathLine(int from, int to, int step);

// Whether a press held still may start a swath rather than place one tile.
bool swathMayStart(const Brush& brush, bool draggingMap, bool inGame);

// Words a room rule may lay that are no catalogue tiles.
bool isRoomRuleWord(const QString& brush);

// Where a swath's batches go: each is written locally before the laying
// goes on, and sent (the deletes first, then the rows).
using FlushSink = std::function<void(const SwathFlush&)>;

// One rectangle laid square by square, row by row from the top left, with
// its rows gathered and handed over in batches of about 50 ids.
class SwathRun {
public:
    struct Options {
        SquareBounds rect;
        bool erase = false;
        bool room = false;       // a room rule: lays even a single square
        MapPoint objectShift{};  // a room rule's shift of object tiles
        // The square the erase was held on, whichever way the rectangle was
        // dragged: its tile is the one erased (the first corner without it).
        std::optional<MapPoint> eraseFrom;
        std::function<void()> beforeSquare;  // sends queued single edits
    };

    SwathRun(TileEngine& engine, FlushSink sink, Options options);

    // Lays squares until 16 have been counted, then gives the screen a
    // breath; false once the rectangle is done and its last batch flushed.
    bool layNext();
    bool done() const { return done_; }
    // No brush: an erase started on an empty square lays nothing.
    bool hasBrush() const { return !brush_.isEmpty(); }

    static constexpr int kSquaresPerRun = 16;
    static constexpr std::size_t kFlushAt = 50;

private:
    void chooseBrush();
    bool laySquare(MapPoint p);  // false when the square was skipped
    void flush();
    void finish();

    TileEngine& engine_;
    FlushSink sink_;
    Options options_;
    QString brush_;  // the tile laid or erased
    TileKind kind_ = TileKind::Area;
    std::vector<MapPoint> squares_;
    std::size_t next_ = 0;
    bool oneSquare_ = false;
    bool done_ = false;
};

}  // namespace vellane::tiles
