/*
 * Lays or erases one tile over a dragged rectangle, and works out the box, label and look shown
 * while dragging. A SwathRun picks its brush and squares when built and sets the engine's row book
 * swathing; the caller then repeats layNext until it gives false. Squares go through the engine,
 * whose brush is changed on the way, and the gathered rows reach the sink in batches. A room's run
 * leaves the book swathing, so ending that swath is up to the caller.
 */
#include "tiles/rules/Swath.h"

#include <cmath>
#include <cstdlib>

namespace vellane::tiles {

// A room rule lays four of the tools, or nothing ("" and "None").
bool isRoomRuleWord(const QString& brush) {
    switch (brushToolOf(brush)) {
        case BrushTool::Windowmaker:
        case BrushTool::Doormaker:
        case BrushTool::DownTile:
        case BrushTool::Diagonal:
        case BrushTool::None:
            return true;
        default:
            return brush == QLatin1String("None");
    }
}

// Both points are square centres, so half a square of 50 is added on each side. From (100, 100) to
// (300, 100) the box starts at (50, 50) and measures 300 by 100, labelled "3 x 1".
SwathBox swathBox(MapPoint start, MapPoint moving) {
    return {std::min(start.x, moving.x) - 50, std::min(start.y, moving.y) - 50,
            std::abs(moving.x - start.x) + 100, std::abs(moving.y - start.y) + 100};
}

QString swathLabel(MapPoint start, MapPoint moving) {
    const SwathBox box = swathBox(start, moving);
    return QStringLiteral("%1 x %2").arg(roundHalfUp(box.width / 100.0)).arg(roundHalfUp(box.height / 100.0));
}

IndicatorLook indicatorLook(int zoom, std::optional<int> roomRotation) {
    const int rotation = roomRotation.value_or(45);
    // The factors multiply: 1.875 at zoom 2, 1.25 otherwise.
    return {(zoom == 2 ? 1.5 : 1.0) * 1.25, rotation, -rotation};
}

SquareBounds sortedBounds(MapPoint a, MapPoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Holds at least one value, even when from lies beyond to, and the last may overshoot: 0 to 250 by
// 100 gives 0, 100, 200, 300. The step must be positive or the loop may not end.
std::vector<int> swathLine(int from, int to, int step) {
    std::vector<int> line;
    for (int v = from;; v += step) {
        line.push_back(v);
        if (v >= to) break;
    }
    return line;
}

bool swathMayStart(const Brush& brush, bool draggingMap, bool inGame) {
    const BrushTool tool = brush.tool();
    const bool brushFits =
        brush.tileIsBlob() == TileKind::Area || tool == BrushTool::Eraser || tool == BrushTool::DownTile;
    return !draggingMap && !inGame && brushFits && tool != BrushTool::None && tool != BrushTool::Token;
}

SwathRun::SwathRun(TileEngine& engine, FlushSink sink, Options options)
    : engine_(engine), sink_(std::move(sink)), options_(std::move(options)) {
    // Must run first, because kind_ decides both the shift and the step below.
    chooseBrush();
    SquareBounds r = options_.rect;
    if (kind_ == TileKind::Object) {
        r.minX += options_.objectShift.x;
        r.maxX += options_.objectShift.x;
        r.minY += options_.objectShift.y;
        r.maxY += options_.objectShift.y;
    }
    // An object erase also visits the points between square centres.
    const int step = options_.erase && kind_ == TileKind::Object ? 50 : 100;
    const auto xs = swathLine(r.minX, r.maxX, step);
    const auto ys = swathLine(r.minY, r.maxY, step);
    oneSquare_ = xs.size() == 1 && ys.size() == 1;
    for (int y : ys)
        for (int x : xs) squares_.push_back({x, y});
    // The book may already be swathing from an earlier run of the same room.
    if (!engine_.rows().swathing()) engine_.rows().beginSwath();
}

void SwathRun::chooseBrush() {
    if (options_.erase) {
        const MapPoint from = options_.eraseFrom.value_or(MapPoint{options_.rect.minX, options_.rect.minY});
        const SquareRecord* start = engine_.squares().find(from);
        // An object on the start square is chosen before its area, and the last in the list is
        // taken. A missing or bare square leaves brush_ empty, and then laySquare lays nothing.
        if (start && !start->indiv.empty()) {
            brush_ = start->indiv.back().name;
            kind_ = TileKind::Object;
        } else if (start && !start->blob.empty()) {
            brush_ = start->blob[static_cast<std::size_t>(toolAreaIndex(*start))].name;
            kind_ = TileKind::Area;
        }
        engine_.swathEraserTPB = brush_;
        return;
    }
    brush_ = engine_.brush().tilePaintbrush();
    const TileAbilities* tile = engine_.catalogue().find(brush_);
    // Rule words and names missing from the catalogue are handled as areas.
    kind_ = tile && !isRoomRuleWord(brush_) ? tile->kind : TileKind::Area;
}

bool SwathRun::layNext() {
    if (done_) return false;
    int counted = 0;
    while (next_ < squares_.size() && counted < kSquaresPerRun) {
        if (options_.beforeSquare) options_.beforeSquare();
        // Checked before a square is laid, so a batch can pass 50 ids by whatever the last square
        // added.
        if (engine_.rows().gatheredIds() >= kFlushAt) flush();
        // Skipped squares are not counted, so one call may pass over many more than 16.
        if (laySquare(squares_[next_++])) ++counted;
    }
    if (next_ < squares_.size()) return true;
    finish();
    return false;
}

bool SwathRun::laySquare(MapPoint p) {
    SquareRecord* sq = engine_.squares().find(p);
    const bool applies = !oneSquare_ || options_.room;
    if (!sq || brush_.isEmpty() || !applies) return true;  // counts toward the pause all the same
    // Erasing uses the same engine call as laying, with the brush set to the tile found on the
    // square. Areas are searched before objects.
    if (options_.erase) {
        if (indexOfTile(sq->blob, brush_) >= 0)
            engine_.brush().set(brush_, TileKind::Area);
        else if (indexOfTile(sq->indiv, brush_) >= 0)
            engine_.brush().set(brush_, TileKind::Object);
        else
            return false;
        engine_.addTheTileToTheMap(p);
        return true;
    }
    const TileStack& stack = kind_ == TileKind::Object ? sq->indiv : sq->blob;
    if (indexOfTile(stack, brush_) >= 0) return false;  // a swath never removes by placing again
    engine_.brush().set(brush_, kind_);
    engine_.addTheTileToTheMap(p);
    return true;
}

void SwathRun::flush() {
    const bool writes = !brush_.isEmpty() && (!oneSquare_ || options_.room);
    // The book is flushed even when nothing goes to the sink, so that its lists are emptied.
    SwathFlush f = engine_.rows().flush(options_.erase ? std::optional(options_.rect) : std::nullopt);
    if (writes && !f.empty() && sink_) sink_(f);
}

void SwathRun::finish() {
    // Must come before endSwath, which would throw the last batch away.
    flush();
    done_ = true;
    // laySquare left the erased tile as the brush, so the eraser is put back.
    if (options_.erase) engine_.brush().set(BrushTool::Eraser);
    if (!options_.room) engine_.rows().endSwath();
}

}  // namespace vellane::tiles
