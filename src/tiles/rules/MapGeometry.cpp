/*
 * Turns press points into squares, sides and half-square offsets, in map units with y growing
 * southward. The side rules and halfGridShift measure a press against a centre the caller has
 * already chosen, for instance with nearestSquareCentre.
 */
#include "tiles/rules/MapGeometry.h"

#include <array>
#include <cmath>

namespace vellane::tiles {

QString squareKey(MapPoint p) {
    return QStringLiteral("%1:%2").arg(p.x).arg(p.y);
}

int roundHalfUp(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

// A border belongs to the square with the larger coordinate: x = 150 gives 1.5, rounded to 2, so
// 200, while x = -150 gives -100.
MapPoint nearestSquareCentre(double px, double py) {
    return {roundHalfUp(px / kSquareSize) * kSquareSize, roundHalfUp(py / kSquareSize) * kSquareSize};
}

MapPoint exactPoint(double px, double py) {
    return {static_cast<int>(std::trunc(px)), static_cast<int>(std::trunc(py))};
}

MapPoint neighbourOf(MapPoint square, Side side) {
    switch (side) {
        case Side::North:
            return {square.x, square.y - kSquareSize};
        case Side::East:
            return {square.x + kSquareSize, square.y};
        case Side::South:
            return {square.x, square.y + kSquareSize};
        case Side::West:
            return {square.x - kSquareSize, square.y};
    }
    return square;
}

std::optional<Side> edgeSideOfPress(MapPoint centre, MapPoint press) {
    // In sideAt order; the strict test below lets the earlier side win, so 40 units both north and
    // east gives north.
    const std::array<int, 4> gaps{centre.y - press.y, press.x - centre.x, press.y - centre.y,
                                  centre.x - press.x};
    std::optional<Side> side;
    int best = kEdgeeGap;
    for (int i = 0; i < 4; ++i) {
        if (gaps[i] > best) {
            best = gaps[i];
            side = sideAt(i);
        }
    }
    return side;
}

std::optional<Side> toolSideOfPress(MapPoint centre, MapPoint press) {
    const int dx = press.x - centre.x;
    const int dy = press.y - centre.y;
    // East and west go first, so a press 30 east and 80 north gives east.
    if (dx >= kToolSideGap) return Side::East;
    if (-dx >= kToolSideGap) return Side::West;
    if (dy >= kToolSideGap) return Side::South;
    if (-dy >= kToolSideGap) return Side::North;
    return std::nullopt;
}

MapPoint halfGridShift(MapPoint centre, MapPoint press) {
    const int half = kSquareSize / 2;
    // With centre 0, a press at 36 exceeds 0 + 50 - 15 and shifts by 50; one at 35 does not.
    auto shift = [&](int c, int p) {
        if (p < c - half + kIndivGap) return -half;
        if (p > c + half - kIndivGap) return half;
        return 0;
    };
    return {shift(centre.x, press.x), shift(centre.y, press.y)};
}

}  // namespace vellane::tiles
