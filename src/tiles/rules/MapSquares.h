#pragma once

#include "tiles/rules/MapGeometry.h"
#include "tiles/rules/TileCodes.h"

#include <QString>

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vellane::tiles {

inline constexpr int kMaxTileStack = 3;

// One tile as a square shows it. zOrder is its identity in its layer.
struct PlacedTile {
    QString name;
    QString code;
    int rotation = 0;
    int variant = 1;
    qint64 zOrder = 0;
    int blobZ = 99;
};

using TileStack = std::vector<PlacedTile>;  // bottom first, top last

// The tile state of one lattice point of the built window. A full record
// (square centres and the points between them that the view builds) holds all
// three stacks; a bare record, made where an object tile lands on a point the
// view did not build, holds only the object stack.
struct SquareRecord {
    MapPoint at;
    bool full = true;
    bool parchment = false;  // only square centres have one
    TileStack indiv;
    TileStack blob;
    std::array<std::optional<PlacedTile>, 4> edge;

    std::optional<PlacedTile>& edgeAt(Side s) { return edge[sideIndex(s)]; }
    const std::optional<PlacedTile>& edgeAt(Side s) const { return edge[sideIndex(s)]; }
};

// The first tile of that name from the bottom, or -1.
int indexOfTile(const TileStack& stack, const QString& name);

// Which area tile the tools act on, counted from the top (1 = top): the
// first that is not the inside of a wall, looking at most three deep.
int isTileBlank(const SquareRecord& square);
// The same as an index into the area stack, or -1 when it is empty.
int toolAreaIndex(const SquareRecord& square);

// `mapSquaresDict`: every record of the built window by its point.
class MapSquares {
public:
    SquareRecord* find(MapPoint p);
    const SquareRecord* find(MapPoint p) const;
    // The view creates full records as the window grows.
    SquareRecord& addSquare(MapPoint p);
    // Object tiles drawn where the view built nothing get a bare record.
    SquareRecord& bareRecord(MapPoint p);
    void removeSquare(MapPoint p) { squares_.erase(p); }
    void clear() { squares_.clear(); }
    std::size_t size() const { return squares_.size(); }

    template <typename F>
    void forEach(F&& f) const {
        for (const auto& [p, sq] : squares_) f(sq);
    }

    // Full records for every lattice point of a rectangle of squares.
    void addWindow(MapPoint topLeft, MapPoint bottomRight);

private:
    std::unordered_map<MapPoint, SquareRecord, MapPointHash> squares_;
};

}  // namespace vellane::tiles
