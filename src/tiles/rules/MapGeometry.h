#pragma once

#include "tiles/rules/TileCodes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace vellane::tiles {

// A point of the map in map units. Squares are 100 units wide and centred on
// multiples of 100; records exist every 50 units, so object tiles may also
// stand on the midpoints of sides and on corners.
struct MapPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(MapPoint, MapPoint) = default;
    MapPoint operator+(MapPoint o) const { return {x + o.x, y + o.y}; }
    MapPoint operator-(MapPoint o) const { return {x - o.x, y - o.y}; }
};

struct MapPointHash {
    std::size_t operator()(MapPoint p) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t(std::uint32_t(p.x)) << 32) | std::uint32_t(p.y));
    }
};

inline constexpr int kSquareSize = 100;
inline constexpr int kIndivGap = 15;     // a press this close to a border acts on it
inline constexpr int kEdgeeGap = 35;     // a press this far from the centre names a side
inline constexpr int kToolSideGap = 30;  // the door, window and path tools' side rule

// "x:y", the key of square records.
QString squareKey(MapPoint p);

// Rounds as floor(v + 0.5), so that -50 gives 0.
int roundHalfUp(double v);
// The centre of the square under a point.
MapPoint nearestSquareCentre(double px, double py);
// A press point kept exact, truncated toward zero.
MapPoint exactPoint(double px, double py);

MapPoint neighbourOf(MapPoint square, Side side);

// The edge side rule: the largest of the four gaps that exceeds 35 units,
// ties going to the first of north, east, south, west.
std::optional<Side> edgeSideOfPress(MapPoint centre, MapPoint press);

// The rule of the door, window and path tools: at least 30 units toward a
// side, tested east, west, south, north.
std::optional<Side> toolSideOfPress(MapPoint centre, MapPoint press);

// How far a press within 15 units of a square's border moves the target: to
// the midpoint of that side, or to the corner when it is near two.
MapPoint halfGridShift(MapPoint centre, MapPoint press);

}  // namespace vellane::tiles
