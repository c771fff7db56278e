/*
 * Keeps the tile records of the map's lattice points in a hash map and finds which area tile of a
 * stack the tools act on. addWindow fills a rectangle through addSquare, while bareRecord supplies
 * single points. Looking a point up with find creates nothing and gives null when it is absent.
 */
#include "tiles/rules/MapSquares.h"

#include <array>

namespace vellane::tiles {

namespace {

constexpr std::array<const char*, 5> kBlankWallSets{"faeriering", "stone-wall", "stone-wall-heavy",
                                                    "r-stone-wall-heavy", "woodwall"};

bool isBlankWall(const PlacedTile& t) {
    if (t.code != u"1111") return false;
    for (const char* name : kBlankWallSets)
        if (t.name == QLatin1String(name)) return true;
    return false;
}

}  // namespace

int indexOfTile(const TileStack& stack, const QString& name) {
    for (std::size_t i = 0; i < stack.size(); ++i)
        if (stack[i].name == name) return static_cast<int>(i);
    return -1;
}

// With four tiles and a blank wall on top this gives 2, which toolAreaIndex turns into 4 - 2 = 2.
// It falls back to 1 when the search finds nothing but blank walls.
int isTileBlank(const SquareRecord& square) {
    const auto& stack = square.blob;
    const int deepest = std::min<int>(kMaxTileStack, static_cast<int>(stack.size()));
    for (int depth = 1; depth <= deepest; ++depth)
        if (!isBlankWall(stack[stack.size() - depth])) return depth;
    return 1;
}

int toolAreaIndex(const SquareRecord& square) {
    if (square.blob.empty()) return -1;
    return static_cast<int>(square.blob.size()) - isTileBlank(square);
}

SquareRecord* MapSquares::find(MapPoint p) {
    const auto it = squares_.find(p);
    return it == squares_.end() ? nullptr : &it->second;
}

const SquareRecord* MapSquares::find(MapPoint p) const {
    const auto it = squares_.find(p);
    return it == squares_.end() ? nullptr : &it->second;
}

// An existing record keeps its stacks, and a bare one becomes full.
SquareRecord& MapSquares::addSquare(MapPoint p) {
    auto& sq = squares_[p];
    sq.at = p;
    sq.full = true;
    sq.parchment = p.x % kSquareSize == 0 && p.y % kSquareSize == 0;
    return sq;
}

SquareRecord& MapSquares::bareRecord(MapPoint p) {
    // try_emplace leaves an existing record alone, so a full one stays full.
    auto [it, added] = squares_.try_emplace(p);
    if (added) {
        it->second.at = p;
        it->second.full = false;
    }
    return it->second;
}

void MapSquares::addWindow(MapPoint topLeft, MapPoint bottomRight) {
    const int half = kSquareSize / 2;
    // Both corners are included: (0, 0) to (100, 100) gives nine records.
    for (int y = topLeft.y; y <= bottomRight.y; y += half)
        for (int x = topLeft.x; x <= bottomRight.x; x += half) addSquare({x, y});
}

}  // namespace vellane::tiles
